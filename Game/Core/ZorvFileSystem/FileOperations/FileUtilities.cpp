#include "ZorvFileSystem/FileOperations/FileUtilities.h"

#include "ZorvFileSystem/Config/ConfigPaths.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"
#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Zorv::File {
namespace {

enum class Removal { Files, Directories };

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

/// Removes one kind of thing at and below `name`. Every step is relative to an open directory, so that no
/// name is read as a path or a pattern, and a link that appears meanwhile leads nowhere.
bool RemoveAll(Removal removal, int parent, const char* name) {
    struct stat status {};
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(parent, name, 0) == 0;

    Platform::UniqueDescriptor opened(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::unique_ptr<DIR, DirectoryCloser> directory(opened ? fdopendir(opened.Get()) : nullptr);
    // The files in a directory that cannot be listed cannot be deleted, so every directory has to stay. When
    // it is the directories' turn, one that can no longer be listed still goes if it is empty.
    if (!directory && removal == Removal::Files)
        return false;
    if (directory) {
        const int descriptor = opened.Release();
        bool allRemoved = true;
        while (const dirent* entry = readdir(directory.get())) {
            const std::string_view child = entry->d_name;
            if (child != "." && child != "..")
                allRemoved &= RemoveAll(removal, descriptor, entry->d_name);
            if (!allRemoved && removal == Removal::Directories)
                break;
        }
        if (!allRemoved)
            return false;
    }
    return removal == Removal::Files || unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

void ListMatchingFiles(const std::string& pattern, std::vector<std::string>& out) {
    for (const auto files = CreateFileIterator(pattern.c_str(), 0); files->HasFile(); files->Advance())
        out.emplace_back(files->GetCurrentFileName());
}

void ListMatchingFilesAndCompiled(const std::string& pattern, std::vector<std::string>& out) {
    const std::string compiled = pattern + kCompiledConfigSuffix;
    ListMatchingFiles(pattern, out);
    ListMatchingFiles(compiled, out);
}

bool DeleteDirectoryTree(const char* path) {
    if (!IsDirectory(path))
        return true;
    // With a slash after its name, the system would follow a link.
    std::string root = path;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return RemoveAll(Removal::Files, AT_FDCWD, root.c_str()) &&
           RemoveAll(Removal::Directories, AT_FDCWD, root.c_str());
}

bool ReadWholeFile(const char* path, std::vector<uint8>& out) {
    struct stat status {};
    const FilePtr file(OpenRegularFile(path, "rb", &status));
    if (!file || status.st_size > INT_MAX)
        return false;
    // The size at the open: a file that grows meanwhile would otherwise have no end.
    out.resize(static_cast<std::size_t>(status.st_size));
    return out.empty() || std_fread(out.data(), out.size(), 1, file.get()) == 1;
}

} // namespace Zorv::File
