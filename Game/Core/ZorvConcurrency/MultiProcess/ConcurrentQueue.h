#pragma once

#include "ZorvConcurrency/MultiProcess/Semaphore.h"
#include "ZorvStandard/DesignPatterns/Either.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <deque>
#include <new>

namespace Zorv {

/// A queue without a bound, on which any number of threads may push and pop. It must outlive every Pop.
template <typename T>
class ConcurrentQueue {
public:
    struct PopTimeout {};

    /// Throws std::bad_alloc when memory runs out, as the items' own storage does.
    ConcurrentQueue() {
        semaphoreCreate(mCount, 0);
        if (!mCount)
            throw std::bad_alloc();
    }

    void Push(T item) {
        {
            const std::scoped_lock lock(mMutex);
            mItems.push_back(std::move(item));
        }
        semaphoreSignal(mCount);
    }

    /// Makes the item the next to be popped.
    void PushFront(T item) {
        {
            const std::scoped_lock lock(mMutex);
            mItems.push_front(std::move(item));
        }
        semaphoreSignal(mCount);
    }

    /// Waits for an item, without limit for kWaitForever. A wait that fails counts as a timeout.
    Either<PopTimeout, T> Pop(uint32 timeoutMs) {
        if (semaphoreTimedWait(mCount, timeoutMs) != kSemaphoreAcquired)
            return PopTimeout{};
        const std::scoped_lock lock(mMutex);
        Either<PopTimeout, T> item(std::move(mItems.front()));
        mItems.pop_front();
        return item;
    }

private:
    Semaphore mCount; ///< Never above the number of items, so whoever passes it finds one.
    Mutex mMutex;
    std::deque<T> mItems; ///< Guarded by mMutex.
};

} // namespace Zorv
