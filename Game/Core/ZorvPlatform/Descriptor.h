#pragma once

#include "ZorvPlatform/Deadline.h"

#include <span>
#include <string_view>
#include <utility>

#include <poll.h>

namespace Zorv::Platform {

/// Owns a file descriptor and closes it, leaving `errno` as it was. Negative means none.
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int descriptor) : mDescriptor(descriptor) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : mDescriptor(other.Release()) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~UniqueDescriptor() { Reset(); }

    int Get() const { return mDescriptor; }
    explicit operator bool() const { return mDescriptor >= 0; }

    /// Hands the descriptor to the caller without closing it.
    int Release() { return std::exchange(mDescriptor, -1); }
    void Reset(int descriptor = -1);

private:
    int mDescriptor = -1;
};

/// Reads `size` bytes into `buffer`, going on after short and interrupted reads. False, with `errno`, on
/// failure, and with 0 when the end comes first.
bool ReadAll(int descriptor, void* buffer, std::size_t size);

/// Writes every byte, going on after short and interrupted writes. False, with `errno`, on failure.
/// For anything but a regular file, hold a SigpipeGuard.
bool WriteAll(int descriptor, std::string_view bytes);

/// `poll` that goes on after an interruption: the number of ready entries, 0 at the deadline or -1.
int Poll(std::span<pollfd> entries, const Deadline& deadline);

} // namespace Zorv::Platform
