/*
 * Tests points against a rectangle of floats and combines two rectangles. Intersect and Union
 * convert origin and size to edges, pick the inner or outer ones and convert back, changing the
 * rectangle they are called on.
 */
#pragma once

#include "ZorvMath/Vectors/Vector2.h"

#include <algorithm>

namespace Zorv {

/// A rectangle by its origin and size.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    constexpr bool operator==(const Rect&) const = default;

    /// The far edges are outside.
    constexpr bool ContainsPoint(const Vector2& p) const {
        const Vector2 offset = p - Vector2{x, y};
        return 0 <= offset.x && offset.x < w && 0 <= offset.y && offset.y < h;
    }
    // A rectangle of zero width still contains the points on its line here, but none in
    // ContainsPoint.
    constexpr bool ContainsPointInclusive(float px, float py) const {
        return x <= px && px <= x + w && y <= py && py <= y + h;
    }
    constexpr bool ContainsPointInclusive(const Vector2& p) const { return ContainsPointInclusive(p.x, p.y); }

    /// Without an overlap, the width or the height ends up zero or negative.
    constexpr Rect& Intersect(const Rect& other) {
        // For {0, 0, 4, 4} and {6, 1, 2, 2} the edges are 6 and 4, so the width is -2, and both
        // point tests then fail.
        return *this = FromEdges(std::max(x, other.x), std::max(y, other.y),
                                 std::min(x + w, other.x + other.w), std::min(y + h, other.y + other.h));
    }
    // An empty rectangle counts too: {0, 0, 0, 0} with {5, 5, 1, 1} gives {0, 0, 6, 6}.
    constexpr Rect& Union(const Rect& other) {
        return *this = FromEdges(std::min(x, other.x), std::min(y, other.y),
                                 std::max(x + w, other.x + other.w), std::max(y + h, other.y + other.h));
    }

private:
    static constexpr Rect FromEdges(float left, float top, float right, float bottom) {
        return {left, top, right - left, bottom - top};
    }
};

static_assert(sizeof(Rect) == 4 * sizeof(float) && std::is_trivially_copyable_v<Rect>);

} // namespace Zorv
