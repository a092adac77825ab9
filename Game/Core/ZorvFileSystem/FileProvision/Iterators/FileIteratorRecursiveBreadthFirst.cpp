/*
 * Walks a tree with a queue of directory paths: Settle notes each directory that it reaches and
 * opens it only after the current listing and those queued earlier have run out.
 */
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursiveBreadthFirst.h"

#include "ZorvStandard/SystemHooks/Assert.h"

namespace Zorv::File {

bool FileIteratorRecursiveBreadthFirst::Start(const char* path, IteratorFlags flags) {
    if (!path)
        return false;
    SetRoot(path, flags);
    mCurrentIterator = OpenLevel("");
    Settle();
    return true;
}

void FileIteratorRecursiveBreadthFirst::Advance() {
    ZORV_ASSERT(HasFile());
    mCurrentIterator->Advance();
    Settle();
}

FileIteratorBase& FileIteratorRecursiveBreadthFirst::Level() const {
    ZORV_ASSERT(mCurrentIterator);
    return *mCurrentIterator;
}

void FileIteratorRecursiveBreadthFirst::Settle() {
    // HasFile is asked again after each opening, so empty directories are passed over.
    for (; !HasFile() && !mWaiting.empty(); mWaiting.pop_front())
        mCurrentIterator = OpenLevel(std::move(mWaiting.front()));
    // The paths must be fresh before the two calls below read them. A root with "a" and "b.txt"
    // shows both before "a/c.txt".
    UpdateEntryPaths();
    if (CanEnterCurrentEntry())
        mWaiting.emplace_back(GetRelativePath());
}

} // namespace Zorv::File
