#include "ZorvPlatform/SigpipeGuard.h"

#include "ZorvPlatform/Threads.h"

#include <cerrno>

namespace Zorv::Platform {
namespace {

sigset_t OnlySigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

} // namespace

SigpipeGuard::SigpipeGuard() {
    const sigset_t sigpipe = OnlySigpipe();
    pthread_sigmask(SIG_BLOCK, &sigpipe, &mPreviousMask);
    sigset_t pending;
    mWasPending =
        sigismember(&mPreviousMask, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
}

SigpipeGuard::~SigpipeGuard() {
    const CancellationGuard noCancellation;
    const int savedError = errno;
    if (!mWasPending) {
        const sigset_t sigpipe = OnlySigpipe();
        const timespec noWait{};
        sigtimedwait(&sigpipe, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &mPreviousMask, nullptr);
    errno = savedError;
}

} // namespace Zorv::Platform
