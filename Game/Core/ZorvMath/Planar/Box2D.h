#pragma once

#include "ZorvMath/Vectors/Vector2.h"

namespace Zorv {

/// A rectangle by its least and greatest coordinates.
struct Box2D {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
};

static_assert(sizeof(Box2D) == 4 * sizeof(float) && std::is_trivially_copyable_v<Box2D>);

/// Whether a stretch of the segment lies in the box, edges included. A single common point is not enough,
/// unless a slanted segment touches the edge at `minY` or `maxY` while it runs above or below the box.
bool SegmentIntersectsBox2D(const Box2D& box, const Vector2& p, const Vector2& q);

/// Whether an edge of the triangle intersects the box or the box lies inside it, for either winding.
bool TriangleIntersectsBox2D(const Box2D& box, const Vector2& a, const Vector2& b, const Vector2& c);

} // namespace Zorv
