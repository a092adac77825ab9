#pragma once

#include "mivo/Batching/BatchStrategy.h"
#include "mivo/Batching/ConcurrentQueue.h"
#include "mivo/Batching/SenderStrategy.h"
#include "mivo/Batching/SenderThread.h"
#include "mivo/MivoCluster.h"

#include <exception>
#include <memory>

namespace mivo::detail {

/// The cluster that batches on the host's thread and posts from one sender thread. That thread leaves
/// asynchronous signals to the host and never outlives the cluster, nor the start of the process's exit.
///
/// In a child forked without exec while the sender ran, the cluster is inactive from the start: it has no
/// sender, and it never waits on, wakes or destroys what that sender may have held or waited on at the fork.
/// Its deletion leaves those objects where they are, a small leak that such a child accepts. When the fork
/// came from a host callback on the sender thread itself, the child's copy of that thread looks for the fork
/// before every step that would post, wait or lock, and leaves there, keeping its connection as it is.
///
/// The library holds one instantiation, TolvikCluster.
template <typename BatchStrategy, typename SenderStrategy>
class MIVO_EXPORT ForegroundBatchingCluster : public MivoCluster {
public:
    /// Carries the sender thread out of its loop after Kill.
    class interrupt_thread_exception : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    ForegroundBatchingCluster(const AsyncClusterConfig& config, const BatchStrategy& batch,
                              const SenderStrategy& senderStrategy);
    ~ForegroundBatchingCluster() override;

    bool IsActive() const override;
    bool Collect(const MivoEvent& event) override;
    void Update() override;
    bool Connect() override;
    void Shutdown(unsigned long long milliseconds) override;
    void Kill() override;

    std::uint32_t getBatchesQueued() const override;
    std::uint32_t getBatchesSent() const override;
    std::uint32_t getBatchesDropped() const override;
    std::uint32_t getEventsCollected() const override;
    std::uint32_t getEventsSent() const override;
    std::uint32_t getEventsDropped() const override;

    /// Closes the open batch, queues it if there is room, and starts the flush interval anew. A forked child
    /// whose sender ran in its parent has no room.
    void pushBatch();

private:
    using Clock = std::chrono::steady_clock;
    using Sender = typename SenderStrategy::Sender;

    /// What the sender thread waits on and locks.
    struct Shared {
        ConcurrentQueue<TolvikBatch> queue;
        std::mutex mutex;
        std::condition_variable stateChanged;
    };

    /// Carries the sender thread out of a child that a host forked from one of its callbacks on that thread.
    /// Not a standard exception, so that nothing on the way logs it.
    struct LeftInForkedChild {};

    /// Whether the sender was started in the process that this one was forked from. Then it is not here,
    /// and all of Shared may have been held or waited on by it at the fork.
    bool SenderInAnotherProcess() const;
    void RestartFlushInterval();
    /// Ends collecting, sets the flag and wakes the sender wherever it waits.
    void Stop(std::atomic<bool>& flag);
    /// Makes the sender end soon: at the top of its next pass, with the post in progress broken off.
    void Interrupt();

    // The sender thread.
    void send_run();
    void SendUntilShutdown();
    void SendUntilShutdown(boost::shared_ptr<Sender>& sender, std::chrono::milliseconds queueWait);
    bool SendWithRetries(Sender& sender, const TolvikBatch& batch);
    void Pause(double lowMs, double highMs);
    /// Also leaves a forked child.
    void ThrowIfInterrupted() const;
    void LeaveIfForked() const;

    const AsyncClusterConfig mConfig;
    const SenderStrategy mSenderStrategy;
    std::unique_ptr<Shared> mShared = std::make_unique<Shared>();

    // The host's thread only.
    BatchStrategy mBatch;
    Clock::time_point mFlushDeadline;
    SenderThread mThread;
    bool mThreadKilled = false;

    // The sender thread only.
    bool mPauseCutShort = false;

    std::atomic<bool> mActive = false;
    std::atomic<bool> mCancelled = false; ///< Breaks off the post in progress.

    // Never cleared. They are set under the shared mutex, so that no waiter on stateChanged misses them.
    std::atomic<bool> mShuttingDown = false;
    std::atomic<bool> mInterrupt = false;
    std::atomic<bool> mFinished = false;

    std::atomic<std::uint32_t> mBatchesQueued = 0;
    std::atomic<std::uint32_t> mBatchesSent = 0;
    std::atomic<std::uint32_t> mBatchesDropped = 0;
    std::atomic<std::uint32_t> mEventsCollected = 0;
    std::atomic<std::uint32_t> mEventsSent = 0;
    std::atomic<std::uint32_t> mEventsDropped = 0;
};

extern template class ConcurrentQueue<TolvikBatch>;
extern template class ForegroundBatchingCluster<TolvikBatchStrategy, TolvikSenderStrategy>;

using TolvikCluster = ForegroundBatchingCluster<TolvikBatchStrategy, TolvikSenderStrategy>;

} // namespace mivo::detail
