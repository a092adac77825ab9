/*
 * Mounts zip archives and answers file requests through two tables, one from entry name to a
 * 32-bit id and one from directory to its children. AddArchiveFile fills both for a whole archive
 * at a time. Opening and testing go through FindEntry, whose id leads to the archive and entry to
 * unpack, while listings use FindDirectory. Entry names stay as stored and are compared without
 * case; directory keys are normalized and lower-cased instead.
 */
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"

#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvFileSystem/FileProvision/Zip/UnpackedFile.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipIterator.h"
#include "ZorvStandard/DesignPatterns/Singleton.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv::File {
namespace {

// The low 16 bits of an id count entries, which leaves 16 for the archive. One archive more would
// start at 0x10000 * 0x10000, which wraps to 0 and collides with the first.
constexpr uint32 kMaxArchives = 0x10000;

/// Backslashes for separators, one for each pair of them, and no trailing blanks.
std::string NormalizeEntryName(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool isSeparator = IsPathSeparator(name[i]);
        text += isSeparator ? '\\' : name[i];
        if (isSeparator && i + 1 < name.size() && IsPathSeparator(name[i + 1]))
            ++i;
    }
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the text
    // becomes empty.
    text.resize(text.find_last_not_of(' ') + 1);
    return text;
}

std::string NormalizeDirectory(std::string_view dir) {
    std::string text = NormalizeEntryName(dir);
    std::ranges::transform(text, text.begin(), AsciiToLower);
    return text;
}

/// Grows the table once, ahead of `count` insertions, and at least twofold like an insertion would.
template <typename Table>
void MakeRoom(Table& table, std::size_t count) {
    // With 100 names in 103 buckets, 10 more reserve room for 200 and not just 110, so a series of
    // small archives does not rehash at each mount.
    if (table.size() + count > table.bucket_count())
        table.reserve(table.size() + std::max(count, table.size()));
}

} // namespace

// Names that are equal here must also hash alike in NameHash, or the table would miss them; change
// the two together.
bool ZipFileProvider::NameEqual::operator()(const char* a, const char* b) const {
    return std_stricmp(a, b) == 0;
}

ZipFileProvider* ZipFileProvider::GetInstance() {
    return Singleton<ZipFileProvider>::Get();
}

IFile* ZipFileProvider::Open(const char* path, const char*) {
    uint32 id = 0;
    if (!FindEntry(path, id))
        return nullptr;
    std::vector<uint8> content;
    // Id 0x20005, for example, is entry 5 of archive 2.
    if (mArchives[id / ZipArchive::kMaxEntries]->ReadEntry(id % ZipArchive::kMaxEntries, content) == 0)
        return nullptr;
    return CreateUnpackedFile(path, std::move(content));
}

int ZipFileProvider::Access(const char* path, FileAccessFlags flags) {
    uint32 id = 0;
    return (flags & ~kAccessRead) == 0 && FindEntry(path, id) ? 0 : -1;
}

FileIteratorBase* ZipFileProvider::CreateIterator(const char* pattern, IteratorFlags flags) {
    return flags & kIterateLooseFilesOnly ? nullptr : CreateZipIterator(pattern, flags, *this);
}

bool ZipFileProvider::AddArchive(const char* path) {
    const char* extension = std_strrchr(OrEmpty(path), '.');
    return extension && std_stricmp(extension, ".zip") == 0 && AddArchiveFile(path);
}

bool ZipFileProvider::AddArchiveFile(const char* path) {
    auto opened = std::make_unique<ZipArchive>();
    if (mArchives.size() == kMaxArchives || !opened->Open(OrEmpty(path)))
        return false;

    // Kept first, so that the tables never point into an archive that is gone.
    uint32 id = static_cast<uint32>(mArchives.size()) * ZipArchive::kMaxEntries;
    const ZipArchive& archive = *mArchives.emplace_back(std::move(opened));
    MakeRoom(mEntryIds, archive.GetEntries().size());
    MakeRoom(mDirectories, archive.GetEntries().size());
    // For a name that is already mapped, operator[] keeps the earlier archive's key pointer and
    // replaces only the id. A key and its id can thus belong to different archives, so no archive
    // may be dropped while the table stands.
    for (const ZipEntry& entry : archive.GetEntries())
        mEntryIds[entry.name.c_str()] = id++;
    RegisterInDirectories(archive);
    return true;
}

void ZipFileProvider::RegisterInDirectories(const ZipArchive& archive) {
    std::string previousDir;
    std::vector<std::string> elements;
    for (const ZipEntry& entry : archive.GetEntries()) {
        std::string dir, name, ext;
        SplitPath(entry.name.c_str(), dir, name, ext);
        if (const std::string file = JoinExtension(name, ext); !file.empty())
            RegisterInDirectory(dir, file, false);
        // This only saves work, as RegisterInDirectory ignores a subdirectory it already has.
        if (dir == previousDir)
            continue;

        SplitPathElements(dir.c_str(), elements);
        std::string parent;
        // Elements a, b, c put b under "a/" and c under "a/b/". Level 0 has no parent here, so a
        // is not listed anywhere.
        for (std::size_t level = 1; level < elements.size(); ++level) {
            parent += elements[level - 1] + '/';
            RegisterInDirectory(parent, elements[level], true);
        }
        previousDir = std::move(dir);
    }
}

void ZipFileProvider::RegisterInDirectory(const std::string& dir, const std::string& childName,
                                          bool isDirectory) {
    Directory& directory = mDirectories[NormalizeDirectory(dir)];
    if (isDirectory) {
        // Files are appended without touching the set, so it must catch up with them before it can
        // rule out a duplicate.
        for (; directory.namedCount < directory.children.size(); ++directory.namedCount)
            directory.names.insert(directory.children[directory.namedCount].name);
        if (directory.names.contains(childName))
            return;
    }
    directory.children.push_back({childName, isDirectory});
}

bool ZipFileProvider::FindEntryExact(const char* name, uint32& id) const {
    const auto found = name ? mEntryIds.find(name) : mEntryIds.end();
    if (found == mEntryIds.end())
        return false;
    id = found->second;
    return true;
}

bool ZipFileProvider::FindEntry(const char* name, uint32& id) const {
    return FindEntryExact(name, id) || (name && FindEntryExact(NormalizeEntryName(name).c_str(), id));
}

// The pointer survives later mounts, since the map's nodes stay in place, but iterators into the
// children do not.
const std::vector<ZipDirectoryChild>* ZipFileProvider::FindDirectory(const std::string& dir) const {
    const auto found = mDirectories.find(NormalizeDirectory(dir));
    return found != mDirectories.end() ? &found->second.children : nullptr;
}

} // namespace Zorv::File
