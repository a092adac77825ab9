#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursive.h"

#include <deque>

namespace Zorv::File {

/// Lists level by level, so that a directory comes before all that is in it.
class FileIteratorRecursiveBreadthFirst final : public FileIteratorRecursive {
public:
    bool Start(const char* path, IteratorFlags flags) override;
    void Advance() override;

    FileIteratorBase& GetIterator() override { return Level(); }
    const FileIteratorBase& GetIterator() const override { return Level(); }

private:
    FileIteratorBase& Level() const;
    /// Opens waiting directories until there is an entry, and queues that if it is a directory.
    void Settle();

    std::deque<std::string> mWaiting; ///< Relative to the base path.
    std::shared_ptr<FileIteratorBase> mCurrentIterator;
};

} // namespace Zorv::File
