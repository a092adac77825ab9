#pragma once

#include "ZorvPlatform/Deadline.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Event.h"
#include "ZorvStandard/Types.h"

#include <atomic>
#include <vector>

namespace Zorv {

/// An Event that can be waited for together with others. It must outlive every wait on it.
///
/// Lock order: an event's mutex, then a waiter's.
class EventMultiWaitable {
public:
    EventMultiWaitable(bool manualReset, bool initiallySignalled)
        : mManualReset(manualReset), mSignalled(initiallySignalled) {}

    /// Null when memory runs out.
    static std::shared_ptr<EventMultiWaitable> Create(bool manualReset, bool initiallySignalled);

    /// Wakes every waiter; of an auto-reset event, only one of them gets the signal. Returns true.
    bool Set();
    void Reset();

    /// kWaitSignalled, kWaitTimedOut or kWaitFailed. Allocates nothing, so a destructor may wait.
    int Wait(int timeoutMs);

private:
    class Waiter;
    friend int WaitForMultipleEvents(uint32, const std::shared_ptr<EventMultiWaitable>*, bool, int);

    bool WaitUntil(const Platform::Deadline& deadline);
    bool TryTake();

    const bool mManualReset;
    std::atomic<bool> mSignalled;
    std::mutex mMutex;
    std::condition_variable mWasSet; ///< For waits on this event alone.
    std::vector<Waiter*> mWaiters;   ///< In order of arrival. Guarded by mMutex.
};

/// With `waitAll`, takes the events one after the other and returns kWaitSignalled; auto-reset events that
/// were taken before a timeout stay taken. Otherwise takes the first signalled of at most 128 events and
/// returns its index, or kWaitNoneSignalled when another thread took the signal that woke this one.
/// Either form may return kWaitTimedOut or kWaitFailed; a wait for any that fails for want of memory takes
/// nothing.
int WaitForMultipleEvents(uint32 count, const std::shared_ptr<EventMultiWaitable>* events, bool waitAll,
                          int timeoutMs);

} // namespace Zorv
