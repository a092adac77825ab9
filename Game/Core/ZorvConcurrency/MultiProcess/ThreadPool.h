#pragma once

#include "ZorvConcurrency/MultiProcess/ConcurrentQueue.h"
#include "ZorvConcurrency/MultiProcess/Thread.h"

#include <functional>
#include <vector>

namespace Zorv {

/// A fixed number of threads that run queued functions. Its life is: schedule, shut down, join, destroy.
/// Any thread may schedule and shut down, a worker included; one thread at a time may join.
///
/// Lock order: the pool's mutex, then the queue's.
class ThreadPool {
public:
    struct StopSignal {};

    enum ScheduleResult : int { kScheduled = 0, kRefusedAfterShutdown = 1 };
    enum ShutdownResult : int { kShutdownBegun = 0, kAlreadyShutDown = 1 };
    enum JoinResult : int { kJoined = 0, kJoinTimedOut = 1, kJoinFailed = 2 };

    /// Does without the workers that cannot be started.
    explicit ThreadPool(uint_size workerCount);
    /// Asserts that every worker was joined.
    ~ThreadPool();

    /// Asserts `work`, which must not throw. Work that is refused stays with the caller.
    ScheduleResult Schedule(std::function<void()>&& work);

    /// The workers end once all queued work has run.
    ShutdownResult Shutdown();
    /// The workers end after the work that they are in; the rest never runs.
    ShutdownResult ShutdownNow();

    /// Waits for the workers to end, without limit for kWaitForever. After a timeout it may be called again.
    /// Fails when a worker calls it.
    JoinResult Join(uint32 timeoutMs);

private:
    using Item = Either<StopSignal, std::function<void()>>;
    using Queue = ConcurrentQueue<Item>;

    void WorkerLoop();
    ShutdownResult StopWorkers(void (Queue::*push)(Item));

    std::vector<std::unique_ptr<Thread>> mWorkerThreads;
    Queue mQueue;
    Mutex mMutex;
    bool mIsShutDown = false; ///< Guarded by mMutex.
};

} // namespace Zorv
