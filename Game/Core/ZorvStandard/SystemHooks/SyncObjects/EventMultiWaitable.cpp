/*
 * Lets a thread wait for one event, for all of several or for any of them. The first two sleep on
 * each event's own condition variable. A wait for any lists a stack-held waiter with every event,
 * and Set wakes it through its private Event. Waking is only a hint: the signal goes to whoever
 * succeeds in TryTake.
 */
#include "ZorvStandard/SystemHooks/SyncObjects/EventMultiWaitable.h"

#include <algorithm>
#include <new>

namespace Zorv {

/// A thread that waits for any of several events, listed with each of them for as long as it lives.
class EventMultiWaitable::Waiter {
public:
    Waiter() = default;
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Once this has left an event's list under that event's lock, its Set can no longer reach the
    // waiter, so mWakeUp is not destroyed during a Wake.
    ~Waiter() {
        for (EventMultiWaitable* event : mEvents) {
            const std::scoped_lock lock(event->mMutex);
            std::erase(event->mWaiters, this);
        }
    }

    void Watch(EventMultiWaitable& event) {
        // Noted here first: if the second push_back throws, the destructor merely finds nothing to
        // erase in that event's list.
        mEvents.push_back(&event);
        const std::scoped_lock lock(event.mMutex);
        event.mWaiters.push_back(this);
    }

    void Wake() { mWakeUp.Set(); }

    /// False at the deadline.
    bool Sleep(const Platform::Deadline& deadline) {
        return mWakeUp.Wait(deadline.RemainingMs()) == kWaitSignalled;
    }

    /// The index of the first signalled event, which is taken, or kWaitNoneSignalled.
    int TakeFirst() {
        for (std::size_t index = 0; index < mEvents.size(); ++index) {
            if (mEvents[index]->TryTake())
                return static_cast<int>(index);
        }
        return kWaitNoneSignalled;
    }

private:
    std::vector<EventMultiWaitable*> mEvents;
    Event mWakeUp{false, false};
};

std::shared_ptr<EventMultiWaitable> EventMultiWaitable::Create(bool manualReset, bool initiallySignalled) {
    try {
        return std::make_shared<EventMultiWaitable>(manualReset, initiallySignalled);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool EventMultiWaitable::Set() {
    const std::scoped_lock lock(mMutex);
    mSignalled = true;
    mWasSet.notify_all();
    for (Waiter* waiter : mWaiters)
        waiter->Wake();
    return true;
}

void EventMultiWaitable::Reset() {
    mSignalled = false;
}

int EventMultiWaitable::Wait(int timeoutMs) {
    if (timeoutMs < -1)
        return kWaitFailed;
    return WaitUntil(Platform::Deadline(static_cast<uint32>(timeoutMs))) ? kWaitSignalled : kWaitTimedOut;
}

bool EventMultiWaitable::WaitUntil(const Platform::Deadline& deadline) {
    std::unique_lock lock(mMutex);
    return deadline.Wait(mWasSet, lock, [this] { return TryTake(); });
}

bool EventMultiWaitable::TryTake() {
    // The exchange reads and clears in one step, so only one of several threads gets true from a
    // signal.
    return mManualReset ? mSignalled.load() : mSignalled.exchange(false);
}

int WaitForMultipleEvents(uint32 count, const std::shared_ptr<EventMultiWaitable>* events, bool waitAll,
                          int timeoutMs) {
    if (timeoutMs < -1 || (!waitAll && count > kWaitNoneSignalled))
        return kWaitFailed;
    const Platform::Deadline deadline(static_cast<uint32>(timeoutMs));

    if (waitAll) {
        // All share one deadline: if the first event takes 30 of 100 ms, the others have 70 ms
        // left between them.
        const auto take = [&](const auto& event) { return event->WaitUntil(deadline); };
        return std::all_of(events, events + count, take) ? kWaitSignalled : kWaitTimedOut;
    }

    EventMultiWaitable::Waiter waiter;
    try {
        for (uint32 i = 0; i < count; ++i)
            waiter.Watch(*events[i]);
    } catch (const std::bad_alloc&) {
        // Nothing was taken yet, and the waiter leaves every list that it joined.
        return kWaitFailed;
    }
    // Looking only after joining every list leaves no gap: a Set that comes after this look also
    // signals mWakeUp, and Sleep then returns at once.
    if (const int index = waiter.TakeFirst(); index != kWaitNoneSignalled)
        return index;
    return waiter.Sleep(deadline) ? waiter.TakeFirst() : kWaitTimedOut;
}

} // namespace Zorv
