#include "mivo/Batching/ForegroundBatchingCluster.h"

#include "mivo/Batching/Random.h"
#include "mivo/Json.h"
#include "mivo/LogFormat.h"

#include <algorithm>
#include <system_error>

namespace mivo::detail {
namespace {

using std::chrono::milliseconds;

/// About thirty years: as good as for ever, and still safe to add to the time.
constexpr double kLongestWaitMs = 1e12;

milliseconds WholeMilliseconds(double count) {
    return milliseconds(static_cast<milliseconds::rep>(std::min(count, kLongestWaitMs)));
}

/// Keeps `value` until the process ends, where a leak checker still finds it.
template <typename Value>
void KeepForGood(Value value) {
    struct Kept {
        Value value;
        const Kept* next;
    };
    static std::atomic<const Kept*> last = nullptr;
    auto* kept = new Kept{std::move(value), nullptr};
    kept->next = last.exchange(kept);
}

bool TrySend(HTTPSender& http) {
    try {
        return http.send();
    } catch (const std::exception& failure) {
        logWarning("Exception during ForegroundBatchingCluster::send: %1%", failure.what());
        return false;
    }
}

} // namespace

template <typename B, typename S>
ForegroundBatchingCluster<B, S>::ForegroundBatchingCluster(const AsyncClusterConfig& config, const B& batch,
                                                           const S& senderStrategy)
    : mConfig(config), mSenderStrategy(senderStrategy), mBatch(batch) {}

template <typename B, typename S>
ForegroundBatchingCluster<B, S>::~ForegroundBatchingCluster() {
    const bool forked = SenderInAnotherProcess();
    // Joined, never detached: the host may go on to free the certificates.
    Interrupt();
    mThread.Join();
    // Destroying a condition variable waits for its waiters, and in a forked child the sender that waited
    // on it at the fork never leaves.
    if (forked)
        KeepForGood(std::move(mShared));
}

template <typename B, typename S>
bool ForegroundBatchingCluster<B, S>::IsActive() const {
    return mActive && !SenderInAnotherProcess();
}

template <typename B, typename S>
bool ForegroundBatchingCluster<B, S>::Collect(const MivoEvent& event) {
    return LogIfThrown("Exception during ForegroundBatchingCluster::collect: %1%", [&] {
        if (!IsActive())
            return false;
        const std::string text =
            translate_event(event, mConfig.hostname.c_str(), mConfig.application.c_str());
        while (!mBatch.hasRoomFor(text)) {
            if (mBatch.eventCount() == 0) {
                logWarning("Collect: Discarding event, exceeds capacity: %1%", event.getTableName());
                return false;
            }
            pushBatch();
        }
        mBatch.append(text);
        ++mEventsCollected;
        if (mBatch.eventCount() >= mConfig.maxEventsPerBatch)
            pushBatch();
        return IsActive();
    });
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Update() {
    LogIfThrown("Exception during ForegroundBatchingCluster::update: %1%", [this] {
        if (!IsActive() || Clock::now() <= mFlushDeadline)
            return;
        if (mBatch.eventCount() != 0)
            pushBatch();
        else
            RestartFlushInterval();
    });
}

template <typename B, typename S>
bool ForegroundBatchingCluster<B, S>::Connect() {
    LogIfThrown("Exception during ForegroundBatchingCluster::connect: %1%", [this] {
        if (mThread.Running()) {
            logWarning("Connect: sending thread already instantiated");
            return;
        }
        // Set before the thread starts, so that a thread that ends at once clears it.
        {
            const std::scoped_lock lock(mShared->mutex);
            mActive = !mShuttingDown && !mInterrupt;
        }
        try {
            mThread.Start([this] { send_run(); }, [this] { Interrupt(); });
        } catch (...) {
            mActive = false;
            throw;
        }
        RestartFlushInterval();
    });
    return IsActive();
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Shutdown(unsigned long long milliseconds) {
    constexpr const char* kFailure = "Exception during ForegroundBatchingCluster::shutdown: send: %1%";
    LogIfThrown(kFailure, [this] {
        if (mBatch.eventCount() != 0)
            pushBatch();
    });
    LogIfThrown(kFailure, [&] {
        const bool hadFinished = mFinished;
        Stop(mShuttingDown);
        if (hadFinished)
            return;
        if (mThread.Running() && !SenderInAnotherProcess()) {
            std::unique_lock lock(mShared->mutex);
            mShared->stateChanged.wait_for(lock, WholeMilliseconds(static_cast<double>(milliseconds)),
                                           [this] { return mFinished.load(); });
        }
        Kill();
    });
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Kill() {
    LogIfThrown("Exception during ForegroundBatchingCluster::Kill: %1%", [this] {
        if (mThreadKilled)
            throw std::system_error(std::make_error_code(std::errc::invalid_argument));
        mThreadKilled = mThread.Running();
        Stop(mInterrupt);
    });
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getBatchesQueued() const {
    return mBatchesQueued;
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getBatchesSent() const {
    return mBatchesSent;
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getBatchesDropped() const {
    return mBatchesDropped;
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getEventsCollected() const {
    return mEventsCollected;
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getEventsSent() const {
    return mEventsSent;
}

template <typename B, typename S>
std::uint32_t ForegroundBatchingCluster<B, S>::getEventsDropped() const {
    return mEventsDropped;
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::pushBatch() {
    TolvikBatch batch = mBatch.packBatch();
    if (!SenderInAnotherProcess())
        mShared->queue.push(std::move(batch), mConfig.maxQueuedBatches);
    ++mBatchesQueued;
    RestartFlushInterval();
}

template <typename B, typename S>
bool ForegroundBatchingCluster<B, S>::SenderInAnotherProcess() const {
    return mThread.StartedInAnotherProcess();
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::RestartFlushInterval() {
    mFlushDeadline = Clock::now() + milliseconds(mConfig.flushIntervalMs);
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Stop(std::atomic<bool>& flag) {
    // No thread of this process waits for the flag, and the mutex may have been held at the fork.
    if (SenderInAnotherProcess()) {
        flag = true;
        mActive = false;
        return;
    }
    {
        const std::scoped_lock lock(mShared->mutex);
        flag = true;
        mActive = false;
    }
    mShared->stateChanged.notify_all();
    mShared->queue.stopWaiting();
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Interrupt() {
    Stop(mInterrupt);
    mCancelled = true;
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::send_run() {
    try {
        LogIfThrown("Exception during ForegroundBatchingCluster::send_run: %1%", [this] {
            try {
                SendUntilShutdown();
            } catch (const interrupt_thread_exception& interrupt) {
                logWarning("send_run thread was interrupted: %1%", interrupt.what());
            }
        });
    } catch (const LeftInForkedChild&) {
        // Nothing in the child waits for this thread, and the parent's threads may have held what Stop locks.
        return;
    } catch (const std::exception&) {
        // Even the report failed. That is no reason to end the host's process.
    }
    Stop(mFinished);
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::SendUntilShutdown() {
    // Without any wait the loop would spin.
    const milliseconds queueWait(std::max(mConfig.queueWaitMs, 1u));

    boost::shared_ptr<Sender> sender;
    try {
        SendUntilShutdown(sender, queueWait);
    } catch (const LeftInForkedChild&) {
        // Its connection is the parent's as well: closing it here could end or spoil a transfer there.
        KeepForGood(std::move(sender));
        throw;
    }
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::SendUntilShutdown(boost::shared_ptr<Sender>& sender,
                                                        milliseconds queueWait) {
    while (true) {
        if (!sender) {
            ThrowIfInterrupted();
            sender = LogIfThrown("Exception during sender creation: %1%",
                                 [this] { return mSenderStrategy.createSender(); });
        }
        if (!sender) {
            logWarning("Couldn't initialize Sender");
            if (mShuttingDown)
                return;
            Pause(mConfig.senderRetryMinMs, mConfig.senderRetryMaxMs);
            continue;
        }

        ThrowIfInterrupted();
        const auto now = std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
        TolvikBatch batch;
        if (mShared->queue.pop(batch, now + queueWait) && !SendWithRetries(*sender, batch))
            sender.reset();
        if (mShuttingDown && mShared->queue.empty())
            return;
    }
}

template <typename B, typename S>
bool ForegroundBatchingCluster<B, S>::SendWithRetries(Sender& sender, const TolvikBatch& batch) {
    sender.request.set_post_data(batch.json.data(), batch.json.size());
    sender.request.cancelled = &mCancelled;
    sender.http->setRequest(sender.request);

    double factor = 1;
    for (std::uint32_t attempt = 0; attempt < mConfig.sendAttempts; ++attempt) {
        ThrowIfInterrupted();
        if (TrySend(*sender.http)) {
            mEventsSent += batch.eventCount;
            ++mBatchesSent;
            return true;
        }
        mEventsDropped += batch.eventCount;
        ++mBatchesDropped;
        Pause(mConfig.sendRetryMinMs * factor, mConfig.sendRetryMaxMs * factor);
        factor = std::min(factor * 2, kLongestWaitMs);
    }
    return false;
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::Pause(double lowMs, double highMs) {
    LeaveIfForked();
    const milliseconds length = WholeMilliseconds(random_real(lowMs, highMs));

    // Shutdown cuts one pause short. Skipping them all would burn every attempt of every queued batch on a
    // server that is away for a moment.
    std::unique_lock lock(mShared->mutex);
    mShared->stateChanged.wait_for(lock, length,
                                   [this] { return mInterrupt || (mShuttingDown && !mPauseCutShort); });
    mPauseCutShort = mShuttingDown;
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::ThrowIfInterrupted() const {
    LeaveIfForked();
    if (mInterrupt)
        throw interrupt_thread_exception();
}

template <typename B, typename S>
void ForegroundBatchingCluster<B, S>::LeaveIfForked() const {
    // A host may fork from a logger call on this thread and go on in the child: there, this thread is its
    // only one, a copy that must neither post the parent's batches again nor wait on the parent's locks.
    if (SenderInAnotherProcess())
        throw LeftInForkedChild();
}

template <typename B, typename S>
const char* ForegroundBatchingCluster<B, S>::interrupt_thread_exception::what() const noexcept {
    return "interrupt";
}

template class ConcurrentQueue<TolvikBatch>;
template class ForegroundBatchingCluster<TolvikBatchStrategy, TolvikSenderStrategy>;

} // namespace mivo::detail
