#pragma once

#include "ZorvMath/Geometry/Segment.h"

// A point has the coordinates (u, v, w) relative to the triangle a, b, c when it is
// a + u * (b - a) + v * (c - a) + w * n, with n the unit vector along Cross(b - a, c - a).

namespace Zorv {

/// Three vertices that belong to someone else.
struct TriangleRef {
    const Vector3* v0 = nullptr;
    const Vector3* v1 = nullptr;
    const Vector3* v2 = nullptr;
};

/// Stands for the distance, and for the squared distance too, to a triangle that is not valid.
inline constexpr float kInvalidTriangleDistance = 1e9f;

/// Whether the triangle has enough area for a normal.
constexpr bool IsTriangleValid(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Cross(b - a, c - a).LengthSquared() > kNearZero;
}

Vector3& TrianglePointFromCoordinates(Vector3& out, const Vector3& coordinates, const Vector3& a,
                                      const Vector3& b, const Vector3& c);
/// Zero for a triangle that is not valid.
Vector3& TriangleCoordinatesOfPoint(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b,
                                    const Vector3& c);

float DistancePointTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
float DistanceSquaredPointTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
/// Needs no root, and also measures a triangle without area.
float DistanceSquaredPointTriangleRef(const Vector3& p, const TriangleRef& triangle);

/// Measures only from the segment to the edges and from its two ends to the triangle, so a segment that
/// pierces the inside does not give 0. At most 1e11.
float DistanceSquaredSegmentTriangle(const Segment& segment, const TriangleRef& triangle);

} // namespace Zorv
