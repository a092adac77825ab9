#pragma once

#include <cerrno>

namespace Zorv::Platform {

/// Repeats a system call for as long as a signal handler makes it give -1, and returns its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
    for (;;) {
        if (const auto result = call(); result != -1 || errno != EINTR)
            return result;
    }
}

} // namespace Zorv::Platform
