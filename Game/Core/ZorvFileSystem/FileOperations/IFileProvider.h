#pragma once

#include "ZorvFileSystem/FileOperations/IFile.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIteratorBase.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

namespace Zorv::File {

/// kAccessExists, kAccessWrite, kAccessRead or kAccessReadWrite.
using FileAccessFlags = int;

/// A source of files, such as the disk or a set of archives.
class IFileProvider {
public:
    /// `mode` is as for `fopen`. The caller owns the result, which is null on failure.
    [[nodiscard]] virtual IFile* Open(const char* path, const char* mode) = 0;
    /// 0 when the path can be had with that access, else -1.
    virtual int Access(const char* path, FileAccessFlags flags) = 0;
    /// Lists what matches the pattern. The caller owns the result, which may be null.
    [[nodiscard]] virtual FileIteratorBase* CreateIterator(const char* pattern, IteratorFlags flags) = 0;

    virtual ~IFileProvider() = default;

    /// Whether the provider took the archive.
    virtual bool MountArchive(const char* path) = 0;
    /// Free for a host's provider to give a meaning. Ours answer false.
    virtual bool GetStatusFlag() = 0;
};

} // namespace Zorv::File
