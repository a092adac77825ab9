#include "ZorvPlatform/Descriptor.h"

#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/Threads.h"

#include <cerrno>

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

bool ReadAll(int descriptor, void* buffer, std::size_t size) {
    auto* next = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t count = RetryInterrupted([&] { return read(descriptor, next, size); });
        if (count <= 0) {
            if (count == 0)
                errno = 0;
            return false;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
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
