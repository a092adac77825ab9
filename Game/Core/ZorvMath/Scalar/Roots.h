#pragma once

#include "ZorvStandard/Types.h"

#include <bit>
#include <cmath>

// The square roots behind every length of the math library, from the most to the least precise.

namespace Zorv {

/// A length, or a squared length, up to this value is too small to divide by.
inline constexpr float kNearZero = 1e-9f;

/// 1 / sqrt(s), good to the last bit or two. NaN for 0 and for infinity.
inline float InverseRoot(float s) {
    const float estimate = 1 / std::sqrt(s);
    return estimate * 0.5f * (3 - s * estimate * estimate);
}

/// sqrt(s) by InverseRoot, and exactly 0 for 0.
inline float Root(float s) {
    return s == 0 ? 0 : s * InverseRoot(s);
}

/// 1 / sqrt(s) from the bits of `s` and one Newton step: up to 0.18% low, also for 1. About 2e19 for 0.
constexpr float FastInverseRoot(float s) {
    const auto halved = static_cast<uint32>(std::bit_cast<int32>(s) >> 1);
    const float estimate = std::bit_cast<float>(0x5f3759df - halved);
    return estimate * (1.5f - 0.5f * s * estimate * estimate);
}

/// sqrt(s) from the bits of `s` alone: up to 6.1% high. About 8e-20 for 0.
constexpr float RoughRoot(float s) {
    return std::bit_cast<float>((std::bit_cast<int32>(s) >> 1) + 0x1fc00000);
}

} // namespace Zorv
