#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace Zorv {

/// Converts toward zero like a cast, but is defined for every value: one out of range gives the nearest
/// limit, and NaN gives 0.
template <std::integral Integer, std::floating_point Real>
Integer SaturatingCast(Real value) {
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<Real>(Limits::min()))
        return Limits::min();
    if (value >= static_cast<Real>(Limits::max()))
        return Limits::max();
    return static_cast<Integer>(value);
}

} // namespace Zorv
