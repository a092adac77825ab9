#include "ZorvPlatform/Crash/ForkAndExecute.h"

#include <csignal>

#include <unistd.h>

namespace Zorv::Platform {

pid_t ForkAndExecute(char* const* arguments) {
    // `fork` would wait for the allocator's locks, which a stopped thread may hold.
    const pid_t child = _Fork();
    if (child != 0)
        return child;

    for (int signal = 1; signal < NSIG; ++signal)
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    execv(arguments[0], arguments);
    _exit(127);
}

} // namespace Zorv::Platform
