/*
 * Walks a tree with a stack of unfinished listings: Descend opens directories as it meets them,
 * and Ascend returns to the parent once a level runs out, to show the directory just finished.
 */
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursiveDepthFirst.h"

#include "ZorvStandard/SystemHooks/Assert.h"

namespace Zorv::File {

bool FileIteratorRecursiveDepthFirst::Start(const char* path, IteratorFlags flags) {
    if (!path)
        return false;
    SetRoot(path, flags);
    mCurrent = {"", OpenLevel("")};
    Descend();
    return true;
}

void FileIteratorRecursiveDepthFirst::Advance() {
    ZORV_ASSERT(HasFile());
    // If the current entry is a directory whose content was already shown, this moves past it, so
    // Descend does not enter it again.
    mCurrent.iterator->Advance();
    Descend();
}

FileIteratorBase& FileIteratorRecursiveDepthFirst::Level() const {
    ZORV_ASSERT(mCurrent.iterator);
    return *mCurrent.iterator;
}

void FileIteratorRecursiveDepthFirst::Descend() {
    for (UpdateEntryPaths(); CanEnterCurrentEntry(); UpdateEntryPaths()) {
        const std::string directory = GetRelativePath();
        mStack.push_back(mCurrent);
        mCurrent = {directory, OpenLevel(directory)};
    }
    // One level is enough, because the parent still stands on the finished directory, which is the
    // next entry: "a/b.txt" is followed by "a".
    if (!HasFile() && !mStack.empty())
        Ascend();
}

void FileIteratorRecursiveDepthFirst::Ascend() {
    mCurrent = std::move(mStack.back());
    mStack.pop_back();
    // OpenLevel had made the child the current directory, so the parent's must be restored before
    // the entry's paths are rebuilt.
    SetRelativeDirectory(mCurrent.relativeDirectory);
    UpdateEntryPaths();
}

} // namespace Zorv::File
