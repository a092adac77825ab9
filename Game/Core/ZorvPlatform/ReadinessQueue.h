#pragma once

#include "ZorvPlatform/Descriptor.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Zorv::Platform {

/// Tells which descriptors have become ready, once for each time that a watch was armed.
///
/// Wait may run beside any other call; the caller serialises the rest.
class ReadinessQueue {
public:
    enum class Direction { Read, Write };

    struct Watch {
        int descriptor = -1;
        Direction direction = Direction::Read;
        /// The bytes to read, or the room to write, that must be there. The end of the stream or an error is
        /// reported whatever the mark, and so is a descriptor that has no byte count.
        int lowWater = 0;
        /// Tells the watches of one descriptor apart.
        void* owner = nullptr;
    };

    struct Event {
        void* owner = nullptr;
        /// The bytes to read, or the kernel's estimate of the room to write. 1 when it keeps no such count,
        /// as for a listening socket.
        int available = 0;
    };

    /// Check IsValid.
    ReadinessQueue();
    bool IsValid() const { return mIsValid; }

    /// Arming twice is the same as arming once. A descriptor that is not open is never reported.
    void Arm(const Watch& watch);
    void Disarm(const Watch& watch);

    /// Disarms and reports a watch that is ready. After an empty result, Wait and ask again.
    std::optional<Event> Take();
    /// Blocks until Take may have something.
    void Wait() const;
    /// Ends the current Wait and every later one.
    void Interrupt();

private:
    void Subscribe(int descriptor);
    void CheckLater(int descriptor);
    std::optional<Event> TakeFrom(int descriptor);

    UniqueDescriptor mQueue;
    UniqueDescriptor mInterruption;
    UniqueDescriptor mTimer;
    bool mIsValid = false;
    std::map<int, std::vector<Watch>> mArmed; ///< By descriptor, the longest waiting first.
    std::set<int> mToCheckNow;
    std::set<int> mToCheckLater; ///< At the timer, since the kernel will not announce them.
};

} // namespace Zorv::Platform
