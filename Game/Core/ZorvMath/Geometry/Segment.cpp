/*
 * Measures distances from points to lines and segments and between segments, and tests a sphere
 * against a cylinder with flat ends. For a point and a segment, dot products first tell whether
 * the closest point lies beyond an end; if not, the distance to the whole line is the answer.
 * Results stay squared, and the inline wrappers in the header take the root where one is wanted.
 */
#include "ZorvMath/Geometry/Segment.h"

namespace Zorv {
namespace {

float Limit(float value, float extent) {
    return std::min(std::max(value, -extent), extent);
}

} // namespace

float DistanceSquaredPointLineParam(const Vector3& p, const Vector3& a, const Vector3& b, float& t) {
    const Vector3 line = b - a;
    t = Dot(p - a, line) / line.LengthSquared();
    return Vector3::DistanceSquared(p, a + line * t);
}

float DistanceSquaredPointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    if (Dot(p - a, b - a) < 0)
        return Vector3::DistanceSquared(p, a);
    if (Dot(b - p, b - a) < 0)
        return Vector3::DistanceSquared(p, b);
    return DistanceSquaredPointLine(p, a, b);
}

float PointToSegmentDistanceSquared(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float along = Dot(p - a, b - a);
    // Includes 0 so that equal ends, which make `along` 0, return here. The line distance below
    // would divide 0 by 0.
    if (along <= 0)
        return Vector3::DistanceSquared(p, a);
    if (along >= Vector3::DistanceSquared(b, a))
        return Vector3::DistanceSquared(p, b);
    return DistanceSquaredPointLine(p, a, b);
}

float DistanceSquaredSegmentSegment(const Segment& first, const Segment& second) {
    constexpr float kLeastDeterminant = 1e-5f;

    // Between the points at s0 and s1, the squared distance is s0^2 + 2 a s0 s1 + s1^2 + 2 b0 s0 + 2 b1 s1 +
    // c.
    const Vector3 offset = first.centre - second.centre;
    const float a = -Dot(first.direction, second.direction);
    const float b0 = Dot(offset, first.direction);
    const float b1 = -Dot(offset, second.direction);
    const float c = offset.LengthSquared();
    const float determinant = std::abs(1 - a * a);
    if (determinant < kLeastDeterminant) {
        // Sliding both parallel segments is like sliding one by up to the sum of the extents. For
        // collinear segments with extents 1 and 2 and b0 = 5, s stops at -3 and the result is -3 *
        // 7 + 25 = 4, a gap of 2.
        const float s = Limit(-b0, first.extent + second.extent);
        return std::abs(s * (s + 2 * b0) + c);
    }

    // Solves s0 + a s1 + b0 = 0 and a s0 + s1 + b1 = 0, where both partial derivatives vanish.
    float s0 = (a * b1 - b0) / determinant;
    float s1 = (a * b0 - b1) / determinant;
    if (std::abs(s0) > first.extent || std::abs(s1) > second.extent) {
        // The lines are closest beyond an end. As the function is convex, it is enough to project onto the
        // second segment and from there back onto the first.
        s1 = Limit(-(a * Limit(s0, first.extent) + b1), second.extent);
        s0 = Limit(-(a * s1 + b0), first.extent);
    }
    return std::abs(s0 * (s0 + a * s1 + 2 * b0) + s1 * (a * s0 + s1 + 2 * b1) + c);
}

bool CylinderIntersectsSphere(const Vector3& a, const Vector3& b, float cylinderRadius, const Vector3& centre,
                              float sphereRadius) {
    const float lengthSquared = Vector3::DistanceSquared(b, a);
    const float sphereSquared = sphereRadius * sphereRadius;
    if (lengthSquared == 0)
        return Vector3::DistanceSquared(centre, a) <= sphereSquared;

    const float fromAxisSquared = DistanceSquaredPointLine(centre, a, b);
    const float reach = cylinderRadius + sphereRadius;
    if (fromAxisSquared > reach * reach)
        return false;
    const float along = Dot(centre - a, b - a);
    if (along >= 0 && along <= lengthSquared)
        return true;

    // Still scaled by the axis length, hence the division below. With an axis of length 2 and a
    // centre 3 past `b`, `along` is 10, `beyond` is 4 - 10 = -6, and 36 / 4 gives 9.
    const float beyond = along < 0 ? along : lengthSquared - along;
    const float fromCapSquared = beyond * beyond / lengthSquared;
    if (fromCapSquared <= sphereSquared && fromAxisSquared <= cylinderRadius * cylinderRadius)
        return true;
    // Outside the cylinder's radius the nearest point of the cap is on its rim, so the two
    // distances are the legs of a right triangle.
    const float fromRim = Root(fromAxisSquared) - cylinderRadius;
    return fromCapSquared + fromRim * fromRim <= sphereSquared;
}

} // namespace Zorv
