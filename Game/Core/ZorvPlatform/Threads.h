#pragma once

#include <pthread.h>

namespace Zorv::Platform {

/// Starts a thread that leaves asynchronous signals to the host's threads. Returns 0 or an error number.
int StartThread(pthread_t& handle, void* (*routine)(void*), void* argument);

/// Names the calling thread for debuggers and process listings; cut to 15 characters.
void SetCurrentThreadName(const char* name);

/// Holds back a cancellation of the calling thread while it lives.
///
/// Cancellation unwinds the stack, and unwinding out of a destructor or a `noexcept` function aborts
/// the process. Such a function holds this guard around any call that may block.
class CancellationGuard {
public:
    CancellationGuard() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &mPrevious); }
    ~CancellationGuard() { pthread_setcancelstate(mPrevious, nullptr); }
    CancellationGuard(const CancellationGuard&) = delete;
    CancellationGuard& operator=(const CancellationGuard&) = delete;

private:
    int mPrevious = PTHREAD_CANCEL_ENABLE;
};

/// Inside `catch (...)`: rethrows when what was caught is the thread's cancellation, which must not be
/// swallowed.
void RethrowIfCancelled();

} // namespace Zorv::Platform
