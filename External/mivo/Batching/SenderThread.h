#pragma once

#include "mivo/Export.h"

#include <atomic>
#include <functional>
#include <thread>

namespace mivo::detail {

/// A cluster's sender thread, which leaves asynchronous signals to the host.
///
/// When the process exits, every sender thread still running is stopped and joined before the exit-time
/// clean-up of OpenSSL and of everything else that was set up before the thread started. So a host that
/// returns from main without cleaning up never has a thread inside a TLS transfer while the library under it
/// frees its state.
///
/// A child forked without exec has none of its parent's threads. There, a thread that the parent started is
/// only a name: Join lets go of it without waiting, and the exit leaves it alone.
///
/// Start and Join come from the owner's thread, one call at a time; the process's exit may come from any.
class MIVO_EXPORT SenderThread {
public:
    SenderThread() = default;
    /// Joins: the owner makes the thread end first.
    ~SenderThread();
    SenderThread(const SenderThread&) = delete;
    SenderThread& operator=(const SenderThread&) = delete;

    /// Runs `body` on a new thread. At exit, `stop` is called, on the exiting thread, and must make the body
    /// return soon without waiting for anything. Throws std::system_error when no thread can start, and
    /// when the process has begun to exit. Only one thread at a time: the earlier one must have been joined.
    void Start(std::function<void()> body, std::function<void()> stop);
    /// Whether a thread was started and is not joined yet.
    bool Running() const;
    /// Whether the thread was started, and not joined, before this process was forked from the one that
    /// started it. It runs there, if at all. Any thread may ask.
    bool StartedInAnotherProcess() const;
    /// Waits for the thread to end, unless it is the calling thread or started in another process.
    void Join();

private:
    friend struct ExitStop;

    void JoinLocked();

    static constexpr unsigned kNotStarted = ~0u;

    // Guarded by the mutex of the process-wide list of running threads.
    std::thread mThread;
    std::function<void()> mStop;
    /// The forks that lay behind the process when it started the thread; written under that mutex.
    std::atomic<unsigned> mForks = kNotStarted;
    SenderThread* mPrevious = nullptr;
    SenderThread* mNext = nullptr;
};

} // namespace mivo::detail
