#pragma once

#include "ZorvPlatform/CountingSemaphore.h"
#include "ZorvStandard/Types.h"

#include <memory>

namespace Zorv {

/// Owns a cell with one counting semaphore; null means none. Any thread may wait and signal.
using Semaphore = std::unique_ptr<Platform::CountingSemaphore>;

// Results of the two waits.
inline constexpr int kSemaphoreAcquired = 0;
inline constexpr int kSemaphoreTimedOut = 1;
inline constexpr int kSemaphoreError = 2;

/// `out` is null on failure, also for want of memory.
void semaphoreCreate(Semaphore& out, int initialCount);
/// Makes `out` the owner of `cell`.
inline void semaphoreSet(Semaphore& out, Platform::CountingSemaphore* cell) {
    out.reset(cell);
}

/// A signal handler neither ends nor prolongs a wait.
int semaphoreWait(const Semaphore& semaphore);
int semaphoreTimedWait(const Semaphore& semaphore, uint32 timeoutMs);

/// Raises the count. Returns 0, or 1 on failure.
int semaphoreSignal(const Semaphore& semaphore);

/// Destroys the semaphore ahead of its cell; no thread may be waiting. Returns 0, or 1 when there was none.
int semaphoreDestroy(const Semaphore& semaphore);

} // namespace Zorv
