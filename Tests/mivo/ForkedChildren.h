#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace mivo {

using Clock = std::chrono::steady_clock;

/// Forks without exec. The child runs `body` and then ends with _exit: a child of a process with threads may
/// find any lock that is not its own taken, the C library's and OpenSSL's exit handlers' among them.
inline pid_t ForkAndExit(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == -1)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        body();
        _exit(0);
    }
    return child;
}

/// Waits for each child until the deadline and kills the ones that are still there. Gives a line for each
/// child that was killed or did not exit with 0.
inline std::vector<std::string> Reap(const std::vector<pid_t>& children, Clock::time_point deadline) {
    std::vector<std::string> failures;
    for (std::size_t number = 0; number < children.size(); ++number) {
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = waitpid(children[number], &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (reaped == 0) {
            kill(children[number], SIGKILL);
            waitpid(children[number], &status, 0);
            failures.push_back("child " + std::to_string(number) + " hung");
        } else if (reaped != children[number] || status != 0) {
            failures.push_back("child " + std::to_string(number) + " ended with status " +
                               std::to_string(status));
        }
    }
    return failures;
}

} // namespace mivo
