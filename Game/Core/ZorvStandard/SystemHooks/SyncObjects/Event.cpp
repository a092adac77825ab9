/*
 * Lets threads block until another one sets a flag. The mutex guards the flag, and the condition
 * variable wakes waiters, which go on only if they find the flag set.
 */
#include "ZorvStandard/SystemHooks/SyncObjects/Event.h"

#include "ZorvPlatform/Deadline.h"
#include "ZorvStandard/Types.h"

#include <new>

namespace Zorv {

std::shared_ptr<Event> Event::Create(bool manualReset, bool initiallySignalled) {
    try {
        return std::make_shared<Event>(manualReset, initiallySignalled);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool Event::Set() {
    // Notifying under the lock lets a released waiter destroy the event at once.
    const std::scoped_lock lock(mMutex);
    mSignalled = true;
    if (mManualReset)
        mCondition.notify_all();
    else
        mCondition.notify_one();
    return true;
}

void Event::Reset() {
    const std::scoped_lock lock(mMutex);
    mSignalled = false;
}

int Event::Wait(int timeoutMs) {
    if (timeoutMs < -1)
        return kWaitFailed;
    // The cast turns -1 into 4294967295, the largest uint32.
    const Platform::Deadline deadline(static_cast<uint32>(timeoutMs));
    std::unique_lock lock(mMutex);
    if (!deadline.Wait(mCondition, lock, [this] { return mSignalled; }))
        return kWaitTimedOut;
    // Still under the lock: this gives false for an auto-reset event, so that the next wait blocks
    // until another Set.
    mSignalled = mManualReset;
    return kWaitSignalled;
}

} // namespace Zorv
