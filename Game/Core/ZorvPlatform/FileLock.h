#pragma once

#include "ZorvPlatform/Descriptor.h"

namespace Zorv::Platform {

/// An exclusive advisory lock on a file, held until this object or its process ends. It keeps out every other
/// FileLock on that file: also one made from the same descriptor, by another thread or a forked child.
class FileLock {
public:
    /// Waits for the lock. `descriptor` stays the caller's. Check the result.
    explicit FileLock(int descriptor);
    FileLock(FileLock&&) = default;
    ~FileLock();

    explicit operator bool() const { return static_cast<bool>(mFile); }

private:
    UniqueDescriptor mFile;
};

} // namespace Zorv::Platform
