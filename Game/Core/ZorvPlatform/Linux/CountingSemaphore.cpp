/*
 * Wraps an unnamed POSIX semaphore for the threads of one process, with a flag that tells whether
 * it exists. Create first destroys any earlier semaphore, and the other calls fail while the flag
 * is off. Timed waits follow the monotonic clock, as Deadline does, so setting the system time
 * does not stretch or shorten them.
 */
#include "ZorvPlatform/CountingSemaphore.h"

#include "ZorvPlatform/RetryInterrupted.h"

#include <cerrno>
#include <utility>

namespace Zorv::Platform {
namespace {

int WaitUntil(sem_t& semaphore, Deadline::Clock::time_point end) {
    // Splits the moment into whole seconds and the rest: 12.25 s gives 12 and 250,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(end);
    const timespec limit{seconds.time_since_epoch().count(), std::chrono::nanoseconds(end - seconds).count()};
    return sem_clockwait(&semaphore, CLOCK_MONOTONIC, &limit);
}

} // namespace

bool CountingSemaphore::Create(int count) {
    Destroy();
    mCreated = count >= 0 && sem_init(&mSemaphore, 0, static_cast<unsigned>(count)) == 0;
    return mCreated;
}

bool CountingSemaphore::Destroy() {
    return std::exchange(mCreated, false) && sem_destroy(&mSemaphore) == 0;
}

bool CountingSemaphore::Signal() {
    return mCreated && sem_post(&mSemaphore) == 0;
}

CountingSemaphore::WaitResult CountingSemaphore::Wait(const Deadline& deadline) {
    if (!mCreated)
        return WaitResult::Failed;
    const auto wait = [&] {
        return deadline.End() ? WaitUntil(mSemaphore, *deadline.End()) : sem_wait(&mSemaphore);
    };
    if (RetryInterrupted(wait) != 0)
        return errno == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Failed;

    // The thread sanitizer does not know sem_clockwait; this call shows it the hand-over.
    int count = 0;
    sem_getvalue(&mSemaphore, &count);
    return WaitResult::Acquired;
}

} // namespace Zorv::Platform
