#pragma once

#include "ZorvStandard/Types.h"

#include <cstdio>

namespace Zorv::File {

/// An open file of any provider, used by one thread at a time. An operation without a comment behaves as
/// its counterpart in stdio. Files are smaller than 2 GiB.
class IFile {
public:
    virtual ~IFile() = default;

    /// The path that the file was opened by.
    virtual const char* GetName() const = 0;
    /// The size at the time of opening.
    virtual uint32 GetSize() const = 0;
    virtual bool IsOpen() const = 0;
    /// The whole content and a NUL after it, owned by the file; null when there is none. Call it before
    /// anything moves the position.
    virtual const char* GetData() = 0;

    virtual int32 Tell() = 0;
    virtual int Eof() = 0;
    virtual int Seek(int offset, int whence) = 0;
    virtual char* Gets(char* buffer, int size) = 0;
    virtual uint_size Read(void* buffer, uint_size size, uint_size count) = 0;
    virtual uint_size Write(const void* buffer, uint_size size, uint_size count) = 0;
};

} // namespace Zorv::File
