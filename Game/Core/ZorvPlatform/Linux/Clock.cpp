/*
 * Reads the monotonic clock as a count of nanoseconds: 2.5 seconds give 2,500,000,000 ticks.
 */
#include "ZorvPlatform/Clock.h"

#include <ctime>

namespace Zorv::Platform {

std::uint64_t ReadTickCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * TickFrequency() + static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t TickFrequency() {
    return 1'000'000'000;
}

} // namespace Zorv::Platform
