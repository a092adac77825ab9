#pragma once

#include "ZorvStandard/Types.h"

#include <vector>

namespace Zorv {

/// The cells with left <= x < right and top <= y < bottom.
struct IntRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    constexpr bool operator==(const IntRect&) const = default;
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
};

static_assert(sizeof(IntRect) == 4 * sizeof(int32) && std::is_trivially_copyable_v<IntRect>);

/// Replaces the contents of `out` by what `cut` leaves of `rect`: up to four pieces that are not empty and
/// do not overlap, in the order left, top, right, bottom.
void SubtractRect(IntRect rect, IntRect cut, std::vector<IntRect>& out);

/// The pieces of each rectangle in turn. `out` may be `list`.
void SubtractRectFromList(const std::vector<IntRect>& list, IntRect cut, std::vector<IntRect>& out);

} // namespace Zorv
