#pragma once

#include "mivo/Export.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace mivo::detail {

/// A first-in, first-out queue for any number of threads.
template <typename Item>
class MIVO_EXPORT ConcurrentQueue {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    /// Appends the item, or drops it when `limit` items wait already.
    void push(Item item, std::size_t limit);
    /// Takes the oldest item, waiting for one until the deadline. False leaves `out` untouched.
    bool pop(Item& out, TimePoint deadline);
    bool empty() const;

    /// For good: `pop` no longer waits, now or later. Items can still be taken.
    void stopWaiting();

private:
    mutable std::mutex mMutex; ///< Guards the items and the flag.
    std::condition_variable mChanged;
    std::deque<Item> mItems;
    bool mWaits = true;
};

template <typename Item>
void ConcurrentQueue<Item>::push(Item item, std::size_t limit) {
    {
        const std::scoped_lock lock(mMutex);
        if (mItems.size() < limit)
            mItems.push_back(std::move(item));
    }
    mChanged.notify_one();
}

template <typename Item>
bool ConcurrentQueue<Item>::pop(Item& out, TimePoint deadline) {
    std::unique_lock lock(mMutex);
    mChanged.wait_until(lock, deadline, [this] { return !mItems.empty() || !mWaits; });
    if (mItems.empty())
        return false;
    out = std::move(mItems.front());
    mItems.pop_front();
    return true;
}

template <typename Item>
bool ConcurrentQueue<Item>::empty() const {
    const std::scoped_lock lock(mMutex);
    return mItems.empty();
}

template <typename Item>
void ConcurrentQueue<Item>::stopWaiting() {
    {
        const std::scoped_lock lock(mMutex);
        mWaits = false;
    }
    mChanged.notify_all();
}

} // namespace mivo::detail
