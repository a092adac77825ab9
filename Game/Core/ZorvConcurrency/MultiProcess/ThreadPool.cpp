#include "ZorvConcurrency/MultiProcess/ThreadPool.h"

namespace Zorv {
namespace {

/// The pool that the calling thread works for.
thread_local const ThreadPool* gEmployer = nullptr;

} // namespace

ThreadPool::ThreadPool(uint_size workerCount) {
    const ThreadEntry entry = [](void* pool) { static_cast<ThreadPool*>(pool)->WorkerLoop(); };
    mWorkerThreads.reserve(workerCount);
    try {
        for (uint_size i = 0; i < workerCount; ++i) {
            if (Thread* worker = threadCreate(entry, this, ThreadParams("ThreadPool")))
                mWorkerThreads.emplace_back(worker);
        }
    } catch (const std::bad_alloc&) {
        // Passing this on would destroy the queue under the workers that did start.
    }
}

ThreadPool::~ThreadPool() {
    ZORV_ASSERT(mWorkerThreads.empty(), "Worker threads with a reference to this object are still running. "
                                        "You must Shutdown and Join the ThreadPool before destruction");
}

ThreadPool::ScheduleResult ThreadPool::Schedule(std::function<void()>&& work) {
    ZORV_ASSERT(work);
    const std::scoped_lock lock(mMutex);
    if (mIsShutDown)
        return kRefusedAfterShutdown;
    mQueue.Push(std::move(work));
    return kScheduled;
}

ThreadPool::ShutdownResult ThreadPool::Shutdown() {
    return StopWorkers(&Queue::Push);
}

ThreadPool::ShutdownResult ThreadPool::ShutdownNow() {
    return StopWorkers(&Queue::PushFront);
}

ThreadPool::ShutdownResult ThreadPool::StopWorkers(void (Queue::*push)(Item)) {
    const std::scoped_lock lock(mMutex);
    if (mIsShutDown)
        return kAlreadyShutDown;
    // Counted first: from the first signal on, a Join that is already waiting removes workers.
    for (std::size_t left = mWorkerThreads.size(); left > 0; --left)
        (mQueue.*push)(StopSignal{});
    mIsShutDown = true;
    return kShutdownBegun;
}

ThreadPool::JoinResult ThreadPool::Join(uint32 timeoutMs) {
    if (gEmployer == this)
        return kJoinFailed;
    const Platform::Deadline deadline(timeoutMs);
    while (!mWorkerThreads.empty()) {
        const ThreadResult result = threadTimedJoin(mWorkerThreads.back().get(), deadline.RemainingMs());
        if (result == kThreadSuccess)
            mWorkerThreads.pop_back();
        else if (result != kThreadTimedOut)
            return kJoinFailed;
        else if (deadline.HasPassed())
            return kJoinTimedOut;
    }
    return kJoined;
}

void ThreadPool::WorkerLoop() {
    gEmployer = this;
    for (;;) {
        const auto popped = mQueue.Pop(kWaitForever);
        if (popped.IsLeft())
            continue;
        const Item& item = popped.Right();
        if (item.IsLeft())
            return;
        item.Right()();
    }
}

} // namespace Zorv
