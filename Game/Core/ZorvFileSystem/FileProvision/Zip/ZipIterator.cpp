/*
 * Lists one directory of the mounted archives by filtering its children up front.
 * CreateZipIterator copies the matches into a FileIteratorZip, which then just steps an index
 * through them, so later mounts do not affect a listing in progress.
 */
#include "ZorvFileSystem/FileProvision/Zip/ZipIterator.h"

#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv::File {
namespace {

class FileIteratorZip final : public FileIteratorBase {
public:
    explicit FileIteratorZip(std::vector<ZipDirectoryChild> records) : mRecords(std::move(records)) {}

    bool HasFile() const override { return mIndex < mRecords.size(); }
    void Advance() override { ++mIndex; }
    // The text lives as long as the iterator; past the end it is empty.
    const char* GetCurrentFileName() const override { return HasFile() ? mRecords[mIndex].name.c_str() : ""; }
    bool IsCurrentFileDirectory() const override { return HasFile() && mRecords[mIndex].isDirectory; }
    bool IsReadOnly() const override { return true; }

private:
    const std::vector<ZipDirectoryChild> mRecords;
    std::size_t mIndex = 0;
};

bool Matches(const ZipDirectoryChild& child, const std::string& patternName, const std::string& patternExt) {
    if (child.isDirectory) {
        // Without a "*", rfind gives npos and the whole name is searched for. "map*" searches for
        // "map" and so lists "OldMaps" too.
        const std::string part = patternName.substr(0, patternName.rfind('*'));
        return patternName.starts_with('*') || std_strcasestr(child.name.c_str(), part.c_str());
    }
    std::string dir, name, ext;
    SplitPath(child.name.c_str(), dir, name, ext);
    // The extension is compared with case, unlike directory names.
    return patternName == "*" && (patternExt.empty() || ext == patternExt);
}

} // namespace

FileIteratorBase* CreateZipIterator(const char* pattern, IteratorFlags flags,
                                    const ZipFileProvider& provider) {
    if (!provider.HasArchives())
        return nullptr;
    std::string dir, name, ext;
    SplitPath(pattern, dir, name, ext);

    std::vector<ZipDirectoryChild> records;
    // An unknown directory gives an iterator with no files, not null.
    if (const std::vector<ZipDirectoryChild>* children = provider.FindDirectory(dir)) {
        for (const ZipDirectoryChild& child : *children) {
            if (flags & kIterateDirectoriesOnly ? child.isDirectory : Matches(child, name, ext))
                records.push_back(child);
        }
    }
    return new FileIteratorZip(std::move(records));
}

} // namespace Zorv::File
