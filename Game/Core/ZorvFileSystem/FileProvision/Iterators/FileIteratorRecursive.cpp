/*
 * Gives both walk orders their shared steps: listing one directory of the tree, and refusing links
 * that would make the walk endless. SetRoot must come before OpenLevel, which needs its base path
 * and flags. CanEnterCurrentEntry needs entry paths that are up to date.
 */
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursive.h"

#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

namespace Zorv::File {

void FileIteratorRecursive::SetRoot(const char* path, IteratorFlags flags) {
    SetBasePath(path);
    mFlags = (flags & ~kIterateOrderMask) | kIterateLiteralDirectory;
}

std::shared_ptr<FileIteratorBase> FileIteratorRecursive::OpenLevel(std::string relativeDirectory) {
    // Must come first, as the pattern below is built from the current path that this sets.
    SetRelativeDirectory(std::move(relativeDirectory));
    return CreateFileIterator(Join(GetCurrentPath(), "*").c_str(), mFlags);
}

bool FileIteratorRecursive::CanEnterCurrentEntry() const {
    if (!HasFile() || !IsCurrentFileDirectory())
        return false;
    // What is not on the disk has no links.
    struct stat entry {};
    // stat follows links, so a link shows the device and inode of its target.
    if (std_stat(GetFullFileName(), &entry) != 0)
        return true;

    std::vector<std::string> steps;
    SplitPathElements(GetRelativePath(), steps);
    std::string ancestor = *GetBasePath() ? GetBasePath() : ".";
    // For the entry "b/c" below "a", this compares "a" and then "a/b". The entry itself is joined
    // last and not compared, or it would match itself.
    for (const std::string& step : steps) {
        struct stat status {};
        if (std_stat(ancestor.c_str(), &status) == 0 && status.st_dev == entry.st_dev &&
            status.st_ino == entry.st_ino)
            return false;
        ancestor = Join(ancestor, step);
    }
    return true;
}

} // namespace Zorv::File
