#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"

namespace Zorv::File {

/// A walk over a tree of directories. Start it once, before any other use. Advance asserts a current entry.
class FileIteratorRecursive : public ExtendedFileIterator {
public:
    /// False for a null path.
    virtual bool Start(const char* path, IteratorFlags flags) = 0;

protected:
    void SetRoot(const char* path, IteratorFlags flags);

    /// Makes the directory the current one and lists it.
    std::shared_ptr<FileIteratorBase> OpenLevel(std::string relativeDirectory);

    /// Whether there is a current entry that is a directory, and not one that the walk is already inside.
    bool CanEnterCurrentEntry() const;

private:
    IteratorFlags mFlags = 0;
};

} // namespace Zorv::File
