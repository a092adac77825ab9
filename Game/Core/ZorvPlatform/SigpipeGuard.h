#pragma once

#include <csignal>

namespace Zorv::Platform {

/// While it lives, a write of the calling thread to a closed pipe or socket fails with EPIPE and raises
/// no signal. The host's handling of SIGPIPE and `errno` are left as they were.
class SigpipeGuard {
public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t mPreviousMask;
    bool mWasPending = false;
};

} // namespace Zorv::Platform
