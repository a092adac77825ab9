#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Zorv {

// Results of waiting for events. Timeouts are milliseconds; -1 waits without limit and any other negative
// value fails.
inline constexpr int kWaitSignalled = 0;
inline constexpr int kWaitNoneSignalled = 128;
inline constexpr int kWaitTimedOut = 258;
inline constexpr int kWaitFailed = -1;

/// A flag that threads can wait for. A manual-reset event stays set until Reset; an auto-reset event is
/// cleared by the one wait that it releases. Any thread may call any function.
class Event {
public:
    Event(bool manualReset, bool initiallySignalled)
        : mManualReset(manualReset), mSignalled(initiallySignalled) {}

    /// Null when memory runs out.
    static std::shared_ptr<Event> Create(bool manualReset, bool initiallySignalled);

    /// Returns true.
    bool Set();
    void Reset();

    /// kWaitSignalled, kWaitTimedOut or kWaitFailed.
    int Wait(int timeoutMs);

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    const bool mManualReset;
    bool mSignalled; ///< Guarded by mMutex.
};

} // namespace Zorv
