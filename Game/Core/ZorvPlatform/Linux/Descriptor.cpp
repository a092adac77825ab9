#include "ZorvPlatform/Descriptor.h"

#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/Threads.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorv::Platform {

void UniqueDescriptor::Reset(int descriptor) {
    const int old = std::exchange(mDescriptor, descriptor);
    if (old < 0)
        return;
    const CancellationGuard noCancellation;
    const int savedError = errno;
    close(old);
    errno = savedError;
}

UniqueDescriptor LocateFile(int directory, const char* path, bool followLastLink) {
    return UniqueDescriptor(openat(directory, path, O_PATH | O_CLOEXEC | (followLastLink ? 0 : O_NOFOLLOW)));
}

UniqueDescriptor ReopenDescriptor(int descriptor, int flags) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    UniqueDescriptor opened(open(path, flags & ~O_CREAT));
    // The link opens even a file that has lost its name, so a missing one means that /proc is not there.
    if (!opened && errno == ENOENT) {
        struct stat ignored {};
        errno = fstat(descriptor, &ignored) == 0 ? ENOSYS : EBADF;
    }
    return opened;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            RetryInterrupted([&] { return write(descriptor, bytes.data(), bytes.size()); });
        if (written < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int Poll(std::span<pollfd> entries, const Deadline& deadline) {
    for (;;) {
        const int ready = poll(entries.data(), entries.size(), deadline.RemainingMs());
        const bool wokeEarly = ready < 0 ? errno == EINTR : ready == 0 && !deadline.HasPassed();
        if (!wokeEarly)
            return ready;
    }
}

} // namespace Zorv::Platform
