#pragma once

#include "ZorvPlatform/Timeout.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace Zorv::Platform {

/// The moment at which a wait gives up, so that a wait in several steps keeps to one timeout.
/// It follows the monotonic clock.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::uint32_t timeoutMs) {
        if (timeoutMs != kWaitForever)
            mEnd = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }

    /// Empty for a wait without limit.
    const std::optional<Clock::time_point>& End() const { return mEnd; }

    bool HasPassed() const { return mEnd && Clock::now() >= *mEnd; }

    /// The time left, rounded up and at most INT_MAX; -1 for a wait without limit.
    int RemainingMs() const {
        if (!mEnd)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*mEnd - Clock::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    }

    /// Waits on `condition` until `isReady()` or the deadline, and returns `isReady()`.
    template <typename Predicate>
    bool Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
              Predicate isReady) const {
        if (mEnd)
            return condition.wait_until(lock, *mEnd, isReady);
        condition.wait(lock, isReady);
        return true;
    }

private:
    std::optional<Clock::time_point> mEnd;
};

} // namespace Zorv::Platform
