#pragma once

#include "ZorvPlatform/Deadline.h"

#include <semaphore.h>

namespace Zorv::Platform {

/// The kernel's counting semaphore. It is usable between a successful Create and Destroy.
class CountingSemaphore {
public:
    enum class WaitResult { Acquired, TimedOut, Failed };

    CountingSemaphore() = default;
    ~CountingSemaphore() { Destroy(); }
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    /// False for a negative count.
    bool Create(int count);
    /// False when there was nothing to destroy. No thread may be waiting.
    bool Destroy();

    bool Signal();
    /// A signal handler neither ends nor prolongs the wait.
    WaitResult Wait(const Deadline& deadline);

private:
    sem_t mSemaphore{};
    bool mCreated = false;
};

} // namespace Zorv::Platform
