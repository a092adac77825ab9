/*
 * Converts between points and triangle coordinates, and measures distances from points and
 * segments to triangles. A point over the inside is measured to the plane, and any other point to
 * the nearest of the three edges. DistancePointTriangle and DistanceSquaredPointTriangle decide
 * this by the coordinates and reject triangles without a normal, while
 * DistanceSquaredPointTriangleRef minimises a quadratic and accepts them. The segment distance is
 * built on that last function and on the distance between segments.
 */
#include "ZorvMath/Geometry/Triangle.h"

#include <optional>

namespace Zorv {
namespace {

/// The distance from the triangle's plane, for a point straight above or below its inside.
std::optional<float> HeightOverInside(const Vector3& p, const Vector3& a, const Vector3& b,
                                      const Vector3& c) {
    Vector3 coordinates;
    const auto [u, v, w] = TriangleCoordinatesOfPoint(coordinates, p, a, b, c);
    // Strict for u and v, so the zero coordinates of a triangle that is not valid never count as
    // inside. A point over an edge from `a` goes to the edge search, which finds the same
    // distance.
    if (u > 0 && v > 0 && u + v <= 1)
        return std::abs(w);
    return std::nullopt;
}

// The parameter chooses how an edge without length is treated: only PointToSegmentDistanceSquared
// can measure one.
template <auto kToSegment>
float NearestEdge(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    return std::min({kToSegment(p, a, b), kToSegment(p, b, c), kToSegment(p, c, a)});
}

} // namespace

Vector3& TrianglePointFromCoordinates(Vector3& out, const Vector3& coordinates, const Vector3& a,
                                      const Vector3& b, const Vector3& c) {
    const auto [u, v, w] = coordinates;
    return out = a + (b - a) * u + (c - a) * v + Cross(b - a, c - a).GetNormalized() * w;
}

Vector3& TriangleCoordinatesOfPoint(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b,
                                    const Vector3& c) {
    const Vector3 edge1 = b - a;
    const Vector3 edge2 = c - a;
    const Vector3 normal = Cross(edge1, edge2).GetNormalized();
    const Vector3 acrossEdge2 = Cross(normal, edge2);
    // Minus twice the triangle's area. For a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) it is -4,
    // and p = (1, 0.5, 3) gives (-2, -1, -12) / -4 = (0.5, 0.25, 3).
    const float determinant = Dot(edge1, acrossEdge2);
    if (std::abs(determinant) <= kNearZero)
        return out = Vector3::Zero;
    const Vector3 q = p - a;
    return out = Vector3{Dot(q, acrossEdge2), Dot(normal, Cross(q, edge1)), Dot(edge2, Cross(edge1, q))} /
                 determinant;
}

float DistancePointTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Also keeps out equal vertices, for which the segment distance used below is NaN.
    if (!IsTriangleValid(a, b, c))
        return kInvalidTriangleDistance;
    const auto height = HeightOverInside(p, a, b, c);
    return height ? *height : Root(NearestEdge<DistanceSquaredPointSegment>(p, a, b, c));
}

float DistanceSquaredPointTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    if (!IsTriangleValid(a, b, c))
        return kInvalidTriangleDistance;
    const auto height = HeightOverInside(p, a, b, c);
    return height ? *height * *height : NearestEdge<DistanceSquaredPointSegment>(p, a, b, c);
}

float DistanceSquaredPointTriangleRef(const Vector3& p, const TriangleRef& triangle) {
    // To the point v0 + s * edge0 + t * edge1, the squared distance is
    // a s^2 + 2 b s t + c t^2 + 2 d s + 2 e t + f.
    const Vector3 edge0 = *triangle.v1 - *triangle.v0;
    const Vector3 edge1 = *triangle.v2 - *triangle.v0;
    const Vector3 offset = *triangle.v0 - p;
    const float a = Dot(edge0, edge0), b = Dot(edge0, edge1), c = Dot(edge1, edge1);
    const float d = Dot(edge0, offset), e = Dot(edge1, offset), f = Dot(offset, offset);

    const float determinant = std::abs(a * c - b * b);
    float s = b * e - c * d;
    float t = b * d - a * e;
    // Here s and t are still multiplied by the determinant, so the test needs no division. A
    // determinant of 0 means no area, which leaves only the edges to measure.
    if (s < 0 || t < 0 || s + t > determinant || determinant == 0)
        return NearestEdge<PointToSegmentDistanceSquared>(p, *triangle.v0, *triangle.v1, *triangle.v2);
    s /= determinant;
    t /= determinant;
    // Rounding can take the sum just below zero for a point on the triangle.
    return std::max(s * (a * s + b * t + 2 * d) + t * (b * s + c * t + 2 * e) + f, 0.0f);
}

float DistanceSquaredSegmentTriangle(const Segment& segment, const TriangleRef& triangle) {
    constexpr float kFarthest = 1e11f;
    const auto toEdge = [&](const Vector3* from, const Vector3* to) {
        return DistanceSquaredSegmentSegment(segment, Segment::Between(*from, *to));
    };
    const Vector3 half = segment.direction * segment.extent;
    // Unless the segment pierces the inside, its closest approach involves an edge of the triangle
    // or an end of the segment, so these five distances are enough.
    return std::min({kFarthest, toEdge(triangle.v2, triangle.v0), toEdge(triangle.v0, triangle.v1),
                     toEdge(triangle.v1, triangle.v2),
                     DistanceSquaredPointTriangleRef(segment.centre + half, triangle),
                     DistanceSquaredPointTriangleRef(segment.centre - half, triangle)});
}

} // namespace Zorv
