#pragma once

#include <cstdint>

namespace Zorv::Platform {

/// A counter that never goes back and ignores changes of the wall clock. Its zero is arbitrary.
std::uint64_t ReadTickCounter();

/// Ticks in one second; constant for the life of the process.
std::uint64_t TickFrequency();

} // namespace Zorv::Platform
