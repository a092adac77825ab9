#pragma once

#include <array>

namespace Zorv {

/// Entry k is the sine of k tenths of a degree. The quarter turns are exact.
extern const std::array<float, 3600> SinTable;

/// Looks the angle up, cut toward zero to a tenth of a degree. NaN when ten times the angle is not finite.
float SinDeg(float degrees);

inline float CosDeg(float degrees) {
    return SinDeg(90 - degrees);
}

/// Infinite at the poles.
inline float TanDeg(float degrees) {
    return SinDeg(degrees) / CosDeg(degrees);
}

} // namespace Zorv
