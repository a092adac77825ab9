#pragma once

#include "ZorvFileSystem/FileOperations/IFileProvider.h"

namespace Zorv::File {

/// Serves the loose files on disk. Backslashes count as separators. Any thread may call.
class SparseFileProvider final : public IFileProvider {
public:
    /// See Singleton for its life.
    static SparseFileProvider* GetInstance();

    /// Refuses anything but a regular file, at once (a FIFO is not waited for), and a file of 2 GiB or more.
    IFile* Open(const char* path, const char* mode) override;
    int Access(const char* path, FileAccessFlags flags) override;
    /// See CreateLooseFileIterator.
    FileIteratorBase* CreateIterator(const char* pattern, IteratorFlags flags) override;
    bool MountArchive(const char*) override { return false; }
    bool GetStatusFlag() override { return false; }
};

} // namespace Zorv::File
