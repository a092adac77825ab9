#pragma once

#include "ZorvFileSystem/FileOperations/IFileProvider.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipArchive.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <set>

namespace Zorv::File {

struct ZipDirectoryChild {
    std::string name;
    bool isDirectory = false;
};

/// Serves the entries of zip archives, read-only. A host that wants it registers it in its
/// RegisterRequiredFileProviders. Archives stay mounted for the provider's life, and of two entries with one
/// name the later is served.
///
/// Any number of threads may open, test and list at once, but none while another mounts.
class ZipFileProvider final : public IFileProvider {
public:
    /// See Singleton for its life.
    static ZipFileProvider* GetInstance();

    /// Unpacks the whole entry, whatever the mode. An empty or damaged entry does not open.
    IFile* Open(const char* path, const char* mode) override;
    int Access(const char* path, FileAccessFlags flags) override;
    /// Null for kIterateLooseFilesOnly; otherwise see CreateZipIterator.
    FileIteratorBase* CreateIterator(const char* pattern, IteratorFlags flags) override;
    bool MountArchive(const char* path) override { return AddArchive(path); }
    bool GetStatusFlag() override { return false; }

    /// AddArchiveFile for a path that ends in ".zip", in any case.
    bool AddArchive(const char* path);
    /// False when ZipArchive::Open fails, or 65,536 archives are mounted.
    bool AddArchiveFile(const char* path);
    bool HasArchives() const { return !mArchives.empty(); }

    // An id is the archive's number << 16 | the entry's index. ASCII case never matters.

    bool FindEntryExact(const char* name, uint32& id) const;
    /// Also tries the name with backslashes for separators and without trailing blanks.
    bool FindEntry(const char* name, uint32& id) const;

    /// The children in order of registration, or null. `dir` ends in a separator, or is empty for the root,
    /// which has files only.
    const std::vector<ZipDirectoryChild>* FindDirectory(const std::string& dir) const;
    /// A directory is not added beside a child of the same name; a file always is.
    void RegisterInDirectory(const std::string& dir, const std::string& childName, bool isDirectory);

private:
    struct Directory {
        std::vector<ZipDirectoryChild> children;
        /// The names of the first `namedCount` children. It catches up only when a directory is added.
        std::set<std::string> names;
        std::size_t namedCount = 0;
    };

    struct NameHash {
        std::size_t operator()(const char* name) const { return HashNoCase(name); }
    };
    struct NameEqual {
        bool operator()(const char* a, const char* b) const;
    };

    void RegisterInDirectories(const ZipArchive& archive);

    std::vector<std::unique_ptr<ZipArchive>> mArchives;
    std::unordered_map<const char*, uint32, NameHash, NameEqual> mEntryIds; ///< The archives own the names.
    std::unordered_map<std::string, Directory, StringHash> mDirectories;
};

} // namespace Zorv::File
