#include "mivo/Batching/SenderThread.h"

#include <openssl/ssl.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <unistd.h>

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

} // namespace

struct ExitStop {
    static void Run() {
        const std::scoped_lock lock(gMutex);
        gExiting = true;
        // All are told first, so that their last transfers are broken off together.
        for (SenderThread* thread = gFirst; thread; thread = thread->mNext) {
            if (thread->mProcess == getpid())
                thread->mStop();
        }
        for (SenderThread* thread = gFirst; thread;) {
            SenderThread* const next = thread->mNext;
            if (thread->mProcess == getpid())
                thread->JoinLocked();
            thread = next;
        }
    }

    static void Register() {
        // Exit handlers run in the reverse order of their registration, and OpenSSL registers its clean-up
        // when it is first set up. Setting it up here, if nothing has yet, puts this handler ahead of it,
        // whoever set OpenSSL up first and whenever libcurl does.
        OPENSSL_init_ssl(0, nullptr);
        if (std::atexit(Run) != 0)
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
    {
        const AsynchronousSignalsBlocked blocked;
        mThread = std::thread(std::move(body));
    }
    mStop = std::move(stop);
    mProcess = getpid();
    mNext = gFirst;
    if (gFirst)
        gFirst->mPrevious = this;
    gFirst = this;
}

bool SenderThread::Running() const {
    const std::scoped_lock lock(gMutex);
    return mThread.joinable();
}

void SenderThread::Join() {
    const std::scoped_lock lock(gMutex);
    JoinLocked();
}

void SenderThread::JoinLocked() {
    if (!mThread.joinable() || mThread.get_id() == std::this_thread::get_id())
        return;
    if (mProcess == getpid())
        mThread.join();
    else
        mThread.detach();
    (mPrevious ? mPrevious->mNext : gFirst) = mNext;
    if (mNext)
        mNext->mPrevious = mPrevious;
    mPrevious = mNext = nullptr;
}

} // namespace mivo::detail
