/*
 * Builds planes, classifies boxes and intersects planes with rays and lines. The builders go
 * through one helper that normalizes the normal and derives d from a point. RayParameter filters
 * out what LineParameter would accept, then lets it do the division.
 */
#include "ZorvMath/Geometry/Plane.h"

#include "ZorvMath/Geometry/Ray.h"

namespace Zorv {
namespace {

Plane Through(const Vector3& point, const Vector3& direction) {
    const Vector3 normal = direction.GetNormalized();
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

} // namespace

Plane& Plane::FromPoints(Plane& out, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    // The points (0, 0, 0), (1, 0, 0) and (0, 1, 0) give the normal (0, 0, 1). The test for zero
    // is exact, so a very thin triangle still yields a plane.
    const Vector3 normal = Cross(p1 - p0, p2 - p1);
    return out = normal == Vector3::Zero ? Plane{} : Through(p0, normal);
}

Plane& Plane::ThroughPointAlong(const Vector3& point, const Vector3& from, const Vector3& to, Plane& out) {
    return out = Through(point, to - from);
}

Plane Plane::ThroughPointWeighted(const Vector4& point, const Vector3& v) {
    const Vector3 position = {point.x, point.y, point.z};
    // A w of 0 leaves `v` alone as the normal. With a w of 1 and `v` as a negated centre, this is
    // the plane that touches a sphere around that centre at the point.
    return Through(position, position * point.w + v);
}

Plane& Plane::Normalize() {
    const float squared = GetNormal().LengthSquared();
    if (squared > kNearZero) {
        // Scaling d along with the normal keeps the plane in place: (0, 0, 2, -6) and (0, 0, 1,
        // -3) both mean z = 3.
        const float scale = InverseRoot(squared);
        *this = {a * scale, b * scale, c * scale, d * scale};
    }
    return *this;
}

int Plane::ClassifyBox(BoxFloats box) const {
    Vector3 nearest;
    Vector3 farthest;
    for (uint32 axis = 0; axis < 3; ++axis) {
        // Along a rising axis the distance grows with the coordinate, so the minimum is the nearer
        // end.
        const bool rising = GetNormal()[axis] >= 0;
        nearest[axis] = box[rising ? axis : axis + 3];
        farthest[axis] = box[rising ? axis + 3 : axis];
    }
    if (SignedDistance(nearest) > 0)
        return kBoxInFront;
    return SignedDistance(farthest) >= 0 ? kBoxStraddles : kBoxBehind;
}

bool Plane::RayParameter(const Vector3& origin, const Vector3& direction, float& t) const {
    constexpr float kLeastSlope = 1e-5f;
    if (std::abs(Dot(GetNormal(), direction)) <= kLeastSlope)
        return false;
    // A local result keeps `t` untouched when the plane turns out to lie behind.
    float parameter;
    LineParameter(origin, direction, parameter);
    if (parameter < 0)
        return false;
    t = parameter;
    return true;
}

bool Plane::RayParameter(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const {
    if (!RayParameter(origin, direction, t))
        return false;
    point = origin + direction * t;
    return true;
}

void Plane::LineParameter(const Vector3& origin, const Vector3& direction, float& t) const {
    const float distance = SignedDistance(origin);
    // Testing for 0 first avoids 0 / 0 for a line that lies in the plane.
    t = distance == 0 ? 0 : -distance / Dot(GetNormal(), direction);
}

void Plane::LineParameter(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const {
    LineParameter(origin, direction, t);
    point = origin + direction * t;
}

bool Plane::IntersectRay(const Ray& ray, float& fraction) const {
    // Scaling by the length turns the result into a fraction: from z = 4 straight down with a
    // length of 8, the plane z = 0 is met at 0.5.
    const float slope = Dot(GetNormal(), ray.direction * ray.length);
    fraction = slope == 0 ? 0 : -SignedDistance(ray.origin) / slope;
    return slope != 0;
}

Vector3* Plane::IntersectSegmentOffset(Vector3& out, const Plane& plane, const Vector3& p1,
                                       const Vector3& p2) {
    const Vector3 direction = p2 - p1;
    const float slope = Dot(plane.GetNormal(), direction);
    if (slope == 0)
        return nullptr;
    // The plane (0, 0, 1, 3) means z = 3 here. From z = 1 to z = 5 the slope is 4 and the offset
    // distance -2, so the factor is 0.5.
    out = p1 + direction * (-plane.OffsetDistance(p1) / slope);
    return &out;
}

} // namespace Zorv
