#include "ZorvPlatform/Threads.h"

#include <csignal>
#include <exception>
#include <initializer_list>

#include <sys/prctl.h>

namespace Zorv::Platform {

int StartThread(pthread_t& handle, void* (*routine)(void*), void* argument) {
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&asynchronous, fault);

    // The new thread inherits the mask, so there is no moment at which it could take a signal.
    sigset_t previous;
    pthread_sigmask(SIG_SETMASK, &asynchronous, &previous);
    const int error = pthread_create(&handle, nullptr, routine, argument);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

void SetCurrentThreadName(const char* name) {
    prctl(PR_SET_NAME, name);
}

void RethrowIfCancelled() {
    // The unwinding of a cancellation is not a C++ exception, so there is no pointer to it.
    if (!std::current_exception())
        throw;
}

} // namespace Zorv::Platform
