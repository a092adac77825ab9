#include "ZorvPlatform/FileLock.h"

#include "ZorvPlatform/RetryInterrupted.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>

namespace Zorv::Platform {

FileLock::FileLock(int descriptor) {
    // A lock belongs to one opening of the file. The caller's is shared with its mappings and its forked
    // children, which would all hold the lock, and go on holding it after the caller's death.
    char path[48];
    std::snprintf(path, sizeof path, "/proc/thread-self/fd/%d", descriptor);
    mFile.Reset(open(path, O_RDWR | O_CLOEXEC));
    if (mFile && RetryInterrupted([&] { return flock(mFile.Get(), LOCK_EX); }) != 0)
        mFile.Reset();
}

FileLock::~FileLock() {
    // Closing is not enough when a child was forked meanwhile.
    if (mFile)
        flock(mFile.Get(), LOCK_UN);
}

} // namespace Zorv::Platform
