#pragma once

#include "ZorvPlatform/Timeout.h"

#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

/// The size and count type of the core's signatures: 32 bits on every platform.
using uint_size = uint32;

/// Milliseconds.
using TimeMS = uint64;

/// As the count of a bounded copy: copy what fits and terminate.
inline constexpr uint_size TRUNCATE = ~uint_size{0};

/// Has the compiler check a printf-style call. Positions count from 1; `first` is 0 for a `va_list`.
#define ZORV_PRINTF(format, first) [[gnu::__format__(__printf__, format, first)]]

namespace Zorv {

using Platform::kWaitForever;

/// The size of a path buffer, its terminator included.
inline constexpr uint_size kMaxPath = 1024;

} // namespace Zorv
