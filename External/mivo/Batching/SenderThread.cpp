#include "mivo/Batching/SenderThread.h"

#include <openssl/ssl.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>

#include <pthread.h>

namespace mivo::detail {
namespace {

/// A thread inherits its signal mask, so one started while this lives never takes an asynchronous signal.
class AsynchronousSignalsBlocked {
public:
    AsynchronousSignalsBlocked() {
        sigset_t blocked;
        sigfillset(&blocked);
        for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS})
            sigdelset(&blocked, fault);
        pthread_sigmask(SIG_SETMASK, &blocked, &mPrevious);
    }
    ~AsynchronousSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &mPrevious, nullptr); }

private:
    sigset_t mPrevious;
};

// Trivially destructible, so that they outlast every exit handler.
constinit std::mutex gMutex;
constinit SenderThread* gFirst = nullptr; ///< The running threads. Guarded by gMutex.
constinit bool gExiting = false;          ///< Guarded by gMutex.
constinit std::once_flag gExitHandlerOnce;
/// How many forks without exec lie between this process and the first start of a thread.
constinit std::atomic<unsigned> gForks = 0;

/// Runs in a child, which has only the forking thread. Every thread on the list, and whatever held the mutex
/// at the fork, was the parent's. The mutex is made anew rather than taken before the fork, since a join
/// holds it while the joined thread breaks off its post, and the fork would wait for that.
void ForgetParentThreads() {
    new (&gMutex) std::mutex;
    gFirst = nullptr;
    gExiting = false;
    gForks.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

struct ExitStop {
    static void Run() {
        const std::scoped_lock lock(gMutex);
        gExiting = true;
        // All are told first, so that their last transfers are broken off together.
        for (SenderThread* thread = gFirst; thread; thread = thread->mNext)
            thread->mStop();
        for (SenderThread* thread = gFirst; thread;) {
            SenderThread* const next = thread->mNext;
            thread->JoinLocked();
            thread = next;
        }
    }

    static void Register() {
        // Exit handlers run in the reverse order of their registration, and OpenSSL registers its clean-up
        // when it is first set up. Setting it up here, if nothing has yet, puts this handler ahead of it,
        // whoever set OpenSSL up first and whenever libcurl does.
        OPENSSL_init_ssl(0, nullptr);
        if (std::atexit(Run) != 0 || pthread_atfork(nullptr, nullptr, ForgetParentThreads) != 0)
            throw std::system_error(std::make_error_code(std::errc::not_enough_memory));
    }
};

SenderThread::~SenderThread() {
    Join();
}

void SenderThread::Start(std::function<void()> body, std::function<void()> stop) {
    std::call_once(gExitHandlerOnce, ExitStop::Register);

    const std::scoped_lock lock(gMutex);
    if (mThread.joinable())
        throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy));
    if (gExiting)
        throw std::system_error(std::make_error_code(std::errc::operation_not_permitted),
                                "the process exits");
    // Marked before the thread is there, so that a child forked at any moment from here on tells it apart.
    mForks = gForks.load(std::memory_order_relaxed);
    try {
        const AsynchronousSignalsBlocked blocked;
        mThread = std::thread(std::move(body));
    } catch (...) {
        mForks = kNotStarted;
        throw;
    }
    mStop = std::move(stop);
    mNext = gFirst;
    if (gFirst)
        gFirst->mPrevious = this;
    gFirst = this;
}

bool SenderThread::Running() const {
    const std::scoped_lock lock(gMutex);
    return mThread.joinable();
}

bool SenderThread::StartedInAnotherProcess() const {
    const unsigned forks = mForks.load(std::memory_order_relaxed);
    return forks != kNotStarted && forks != gForks.load(std::memory_order_relaxed);
}

void SenderThread::Join() {
    const std::scoped_lock lock(gMutex);
    JoinLocked();
}

void SenderThread::JoinLocked() {
    if (StartedInAnotherProcess()) {
        // The handle names a thread of the parent, whose record this process's C library may have handed to
        // a thread of its own since the fork: so it is overwritten, neither joined nor detached. The list
        // that the links point into was the parent's, too.
        new (&mThread) std::thread;
    } else {
        if (!mThread.joinable() || mThread.get_id() == std::this_thread::get_id())
            return;
        mThread.join();
        (mPrevious ? mPrevious->mNext : gFirst) = mNext;
        if (mNext)
            mNext->mPrevious = mPrevious;
    }
    mPrevious = mNext = nullptr;
    mForks = kNotStarted;
}

} // namespace mivo::detail
