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

/// A descriptor that only locates the file that `path` names, relative to the open `directory` (or AT_FDCWD)
/// and following a last symbolic link only when asked: no FIFO's or device's open runs for it, and no data
/// can be read or written through it, but `fstat` tells what it is and ReopenDescriptor opens that very file.
/// Invalid, with `errno`, when nothing has the name.
UniqueDescriptor LocateFile(int directory, const char* path, bool followLastLink);

/// Opens the file that `descriptor` stands for once more, as a new open file description with `flags`, which
/// may be anything that `open` takes but O_CREAT. The descriptor may be one from LocateFile: then the file
/// itself is opened for the first time here, and it is that file, whatever its name now leads to. Invalid,
/// with `errno`, when that fails; ENOSYS when the system offers no way to.
UniqueDescriptor ReopenDescriptor(int descriptor, int flags);

/// Writes every byte, going on after short and interrupted writes. False, with `errno`, on failure.
/// For anything but a regular file, hold a SigpipeGuard.
bool WriteAll(int descriptor, std::string_view bytes);

/// `poll` that goes on after an interruption: the number of ready entries, 0 at the deadline or -1.
int Poll(std::span<pollfd> entries, const Deadline& deadline);

} // namespace Zorv::Platform
