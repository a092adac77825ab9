#include "ZorvFileSystem/FileOperations/FileUtilities.h"

#include "ZorvFileSystem/Config/ConfigPaths.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"
#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

#include <climits>
#include <span>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Zorv::File {
namespace {

enum class Removal { Files, Directories };

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

/// One directory on the walk's way down: which it is, its name in the one above, and the directories in it
/// that are still to be visited.
struct Level {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    std::vector<std::string> directories;
};

bool IsLevel(int directory, const Level& level) {
    struct stat status {};
    return fstat(directory, &status) == 0 && status.st_dev == level.device && status.st_ino == level.inode;
}

/// Lists the open `directory` into `level`. With Removal::Files, deletes every entry that is not a directory
/// on the way. False when it cannot be listed or a file will not go; the other files are deleted all the
/// same.
bool ReadLevel(Removal removal, int directory, Level& level) {
    struct stat status {};
    if (fstat(directory, &status) != 0)
        return false;
    level.device = status.st_dev;
    level.inode = status.st_ino;
    Platform::UniqueDescriptor copy(fcntl(directory, F_DUPFD_CLOEXEC, 0));
    const std::unique_ptr<DIR, DirectoryCloser> listing(copy ? fdopendir(copy.Get()) : nullptr);
    if (!listing)
        return false;
    copy.Release();

    bool allRemoved = true;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                // Another process removed it first.
                allRemoved &= errno == ENOENT;
                continue;
            }
            isDirectory = S_ISDIR(status.st_mode);
        }
        if (isDirectory)
            level.directories.emplace_back(name);
        else if (removal == Removal::Files && unlinkat(directory, entry->d_name, 0) != 0 && errno != ENOENT)
            allRemoved = false;
    }
    return allRemoved;
}

/// Opens once more, from `root` down by their names, the directory of the last of `levels`, which the caller
/// has to check is still the one that the walk saw there. The way back up from a directory that may be listed
/// but not searched, whose ".." cannot be looked up.
Platform::UniqueDescriptor ReopenLevel(const char* root, std::span<const Level> levels) {
    Platform::UniqueDescriptor directory(openat(AT_FDCWD, root, kDirectoryFlags));
    for (const Level& level : levels.subspan(1)) {
        if (directory)
            directory =
                Platform::UniqueDescriptor(openat(directory.Get(), level.name.c_str(), kDirectoryFlags));
    }
    return directory;
}

/// Removes one kind of thing at and below the directory `root`. Only one directory is open at a time, and the
/// levels above it are kept on the heap, so a tree of any depth takes a few descriptors and little stack.
/// Every step is relative to the open directory and follows no link. The way back up goes through "..", or
/// from the root down again where ".." cannot be looked up, and has to end in the directory that the walk
/// came down from: one moved away meanwhile cannot lead the walk out of the tree. What another process
/// removed first counts as removed.
bool RemoveAll(Removal removal, const char* root) {
    const auto removeDirectory = [](int parent, const char* name) {
        return unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
    };
    Platform::UniqueDescriptor current(openat(AT_FDCWD, root, kDirectoryFlags));
    if (!current) {
        // The files in a directory that cannot be listed cannot be deleted, so every directory has to stay.
        // When it is the directories' turn, one that can no longer be listed still goes if it is empty.
        return errno == ENOENT || (removal == Removal::Directories && removeDirectory(AT_FDCWD, root));
    }

    std::vector<Level> levels(1);
    bool allRemoved = ReadLevel(removal, current.Get(), levels.back());
    if (!allRemoved && removal == Removal::Directories)
        return false;
    while (true) {
        if (!levels.back().directories.empty()) {
            Level below;
            below.name = std::move(levels.back().directories.back());
            levels.back().directories.pop_back();
            Platform::UniqueDescriptor opened(openat(current.Get(), below.name.c_str(), kDirectoryFlags));
            if (!opened && errno != ENOENT) {
                if (removal == Removal::Files)
                    allRemoved = false;
                else if (!removeDirectory(current.Get(), below.name.c_str()))
                    return false;
            }
            if (!opened)
                continue;
            const bool listed = ReadLevel(removal, opened.Get(), below);
            if (!listed && removal == Removal::Directories)
                return false;
            allRemoved &= listed;
            levels.push_back(std::move(below));
            current = std::move(opened);
            continue;
        }

        // Every directory in this one is done: back up to the one above.
        if (levels.size() == 1)
            break;
        Platform::UniqueDescriptor above(openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!above)
            above = ReopenLevel(root, std::span(levels).first(levels.size() - 1));
        if (!above || !IsLevel(above.Get(), levels[levels.size() - 2]))
            return false;
        const std::string name = std::move(levels.back().name);
        levels.pop_back();
        current = std::move(above);
        if (removal == Removal::Directories && !removeDirectory(current.Get(), name.c_str()))
            return false;
    }
    return removal == Removal::Files ? allRemoved : removeDirectory(AT_FDCWD, root);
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
    struct stat status {};
    if (!path || stat(path, &status) != 0 || !S_ISDIR(status.st_mode))
        return true;
    // Removing "." or ".." would empty the directory and then fail on the name.
    if (EndsInDotOrDotDot(path))
        return false;
    // With a slash after its name, the system would follow a link.
    std::string root = path;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (lstat(root.c_str(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return unlink(root.c_str()) == 0 || errno == ENOENT;
    return RemoveAll(Removal::Files, root.c_str()) && RemoveAll(Removal::Directories, root.c_str());
}

bool ReadWholeFile(const char* path, std::vector<uint8>& out) {
    return ReadRegularFile(path, out);
}

} // namespace Zorv::File
