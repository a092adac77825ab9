#pragma once

#include "ZorvMath/Geometry/AABB.h"
#include "ZorvMath/Vectors/Vector4.h"

namespace Zorv {

// Where a box lies relative to a plane or a frustum. One that touches a plane straddles it.
inline constexpr int kBoxBehind = -1;
inline constexpr int kBoxStraddles = 0;
inline constexpr int kBoxInFront = 1;

/// The points with a x + b y + c z + d = 0. The normal (a, b, c) points to the front. The two functions with
/// "Offset" in their names read the plane as a x + b y + c z = d instead.
struct Plane {
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;

    static const Plane XY, YZ, XZ;

    constexpr bool operator==(const Plane&) const = default;
    constexpr float* Data() { return &a; }
    constexpr const float* Data() const { return &a; }
    constexpr Vector3 GetNormal() const { return {a, b, c}; }

    // Builders. The normal gets unit length unless it is too short for Vector3::GetNormalized.

    /// Seen from the front, the points run counter-clockwise. All zeros when they lie on one line.
    static Plane& FromPoints(Plane& out, const Vector3& p0, const Vector3& p1, const Vector3& p2);
    /// Through `point`, with the normal from `from` toward `to`.
    static Plane& ThroughPointAlong(const Vector3& point, const Vector3& from, const Vector3& to, Plane& out);
    /// Through the x, y and z of `point`. The normal is that position times w, plus `v`.
    static Plane ThroughPointWeighted(const Vector4& point, const Vector3& v);
    /// The same, minus `v`.
    static Plane ThroughPointWeightedMinus(const Vector4& point, const Vector3& v) {
        return ThroughPointWeighted(point, -v);
    }

    /// Scales all four values so that the normal has unit length, unless it is about zero.
    Plane& Normalize();

    // Distances, in units of the normal's length.

    constexpr float SignedDistance(const Vector3& p) const { return Dot(GetNormal(), p) + d; }
    constexpr float OffsetDistance(const Vector3& p) const { return Dot(GetNormal(), p) - d; }
    constexpr float Dot4(const Vector4& v) const { return a * v.x + b * v.y + c * v.z + d * v.w; }

    int ClassifyBox(BoxFloats box) const;
    int ClassifyBox(const AABB& box) const { return ClassifyBox(box.ToFloats()); }

    // Intersections. `t` is such that `point` is origin + t * direction.

    /// False, with the outputs untouched, when the plane lies behind the origin, or when the product of the
    /// normal and the direction is within 1e-5 of 0.
    bool RayParameter(const Vector3& origin, const Vector3& direction, float& t) const;
    bool RayParameter(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const;
    bool RayParameter(const Vector3& origin, const Vector3& direction, Vector3& point) const {
        float t;
        return RayParameter(origin, direction, point, t);
    }

    /// `t` may be negative. For a line beside the plane and parallel to it, the outputs are not finite.
    void LineParameter(const Vector3& origin, const Vector3& direction, float& t) const;
    void LineParameter(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const;
    void LineParameter(const Vector3& origin, const Vector3& direction, Vector3& point) const {
        float t;
        LineParameter(origin, direction, point, t);
    }

    /// `fraction` is 0 at the ray's origin and 1 at its end, and is not limited to these. False, with a
    /// fraction of 0, for a parallel ray.
    bool IntersectRay(const Ray& ray, float& fraction) const;
    /// Where the whole line through the two points meets the plane. Returns `&out`, or null for a parallel
    /// line.
    static Vector3* IntersectSegmentOffset(Vector3& out, const Plane& plane, const Vector3& p1,
                                           const Vector3& p2);
};

inline constexpr Plane Plane::XY = {0, 0, 1, 0};
inline constexpr Plane Plane::YZ = {1, 0, 0, 0};
inline constexpr Plane Plane::XZ = {0, 1, 0, 0};

static_assert(sizeof(Plane) == 4 * sizeof(float) && std::is_trivially_copyable_v<Plane>);

} // namespace Zorv
