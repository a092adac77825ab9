#pragma once

#include <cstdint>

namespace Zorv::Platform {

/// The timeout, in milliseconds, that waits without limit. As an `int` it is -1.
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

} // namespace Zorv::Platform
