#pragma once

#include "ZorvMath/Vectors/Vector3.h"

namespace Zorv {

/// The points centre + s * direction with |s| up to `extent`. The direction has unit length.
struct Segment {
    Vector3 centre;
    Vector3 direction;
    float extent = 0;

    static Segment Between(const Vector3& a, const Vector3& b) {
        return {(a + b) * 0.5f, (b - a).GetNormalized(), Vector3::Distance(a, b) * 0.5f};
    }
};

static_assert(sizeof(Segment) == 7 * sizeof(float) && std::is_trivially_copyable_v<Segment>);

// From `p` to the whole line through `a` and `b`, whose closest point is a + t * (b - a). NaN when `a`
// equals `b`.

float DistanceSquaredPointLineParam(const Vector3& p, const Vector3& a, const Vector3& b, float& t);

inline float DistancePointLineParam(const Vector3& p, const Vector3& a, const Vector3& b, float& t) {
    return Root(DistanceSquaredPointLineParam(p, a, b, t));
}

inline float DistanceSquaredPointLine(const Vector3& p, const Vector3& a, const Vector3& b) {
    float t;
    return DistanceSquaredPointLineParam(p, a, b, t);
}

inline float DistancePointLine(const Vector3& p, const Vector3& a, const Vector3& b) {
    return Root(DistanceSquaredPointLine(p, a, b));
}

// From `p` to the segment from `a` to `b`. NaN when `a` equals `b`.

float DistanceSquaredPointSegment(const Vector3& p, const Vector3& a, const Vector3& b);

inline float DistancePointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    return Root(DistanceSquaredPointSegment(p, a, b));
}

// The same, but a segment without length is a point.

float PointToSegmentDistanceSquared(const Vector3& p, const Vector3& a, const Vector3& b);

inline float PointToSegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    return Root(PointToSegmentDistanceSquared(p, a, b));
}

/// Segments within 0.2 degrees of each other are taken as parallel.
float DistanceSquaredSegmentSegment(const Segment& first, const Segment& second);

/// Whether the sphere touches the cylinder with flat ends around the segment from `a` to `b`. When `a`
/// equals `b`, the cylinder is that point alone.
bool CylinderIntersectsSphere(const Vector3& a, const Vector3& b, float cylinderRadius, const Vector3& centre,
                              float sphereRadius);

} // namespace Zorv
