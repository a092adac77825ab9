#pragma once

#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorRecursive.h"

#include <vector>

namespace Zorv::File {

/// Lists all that is in a directory before the directory itself.
class FileIteratorRecursiveDepthFirst final : public FileIteratorRecursive {
public:
    bool Start(const char* path, IteratorFlags flags) override;
    void Advance() override;

    FileIteratorBase& GetIterator() override { return Level(); }
    const FileIteratorBase& GetIterator() const override { return Level(); }

private:
    struct Frame {
        std::string relativeDirectory;
        std::shared_ptr<FileIteratorBase> iterator;
    };

    FileIteratorBase& Level() const;
    /// Enters directories until it meets a file, or the end of a level and so that level's own entry.
    void Descend();
    void Ascend();

    std::vector<Frame> mStack; ///< Each stands on the directory that the next one lists.
    Frame mCurrent;
};

} // namespace Zorv::File
