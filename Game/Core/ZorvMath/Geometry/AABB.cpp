/*
 * Grows, merges and resizes boxes and finds where a ray enters one. Both ray tests share
 * FindEntry, which yields the entry point or nothing, and differ in how they limit the reach.
 * ClampSize only works out a size and leaves the placing to SetSize.
 */
#include "ZorvMath/Geometry/AABB.h"

#include "ZorvMath/Geometry/Ray.h"

#include <limits>
#include <optional>

namespace Zorv {
namespace {

/// Where a ray first meets the box, unless that is at a parameter of `limit` or more.
std::optional<Vector3> FindEntry(const AABB& box, const Vector3& origin, const Vector3& direction,
                                 float limit) {
    // Of the faces that look toward the origin, the ray can enter only through the one it reaches last.
    Vector3 face;
    // An axis keeps -1 when the origin lies within its slab or the ray runs parallel to it, so it
    // cannot win against a face ahead.
    Vector3 parameters = -Vector3::One;
    bool inside = true;
    for (uint32 axis = 0; axis < 3; ++axis) {
        if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis]) {
            inside = false;
            face[axis] = origin[axis] < box.min[axis] ? box.min[axis] : box.max[axis];
            if (direction[axis] != 0)
                parameters[axis] = (face[axis] - origin[axis]) / direction[axis];
        }
    }
    if (inside)
        return origin;

    // For a box from 0 to 1, origin (-2, 0.5, -1.5) and direction (1, 0, 1), the parameters are 2,
    // -1 and 1.5. The ray enters through x = 0 at (0, 0.5, 0.5).
    const uint32 entryAxis = GreatestAxis(parameters);
    const float t = parameters[entryAxis];
    if (t < 0 || t >= limit)
        return std::nullopt;

    Vector3 point = origin + direction * t;
    // Rounding could put this coordinate just off the face and fail the check below.
    point[entryAxis] = face[entryAxis];
    for (uint32 axis = 0; axis < 3; ++axis) {
        if (point[axis] < box.min[axis] || point[axis] > box.max[axis])
            return std::nullopt;
    }
    return point;
}

} // namespace

void AABB::AddPoints(const Vector3* points, int count) {
    for (int i = 0; i < count; ++i)
        AddPoint(points[i]);
}

AABB& AABB::Union(AABB& out, const AABB& a, const AABB& b) {
    // An empty box can hold ordinary numbers, such as 5 to 3, which would stretch the result.
    if (a.IsEmpty() || b.IsEmpty())
        return out = b.IsEmpty() ? a : b;
    return out = {Minimum(a.min, b.min), Maximum(a.max, b.max)};
}

void AABB::SetSize(const Vector3& size) {
    const Vector3 corner = (min + max) * 0.5f - size * 0.5f;
    *this = {corner, corner + size};
}

void AABB::ClampSize(const Vector3& lower, const Vector3& upper) {
    Vector3 size = max - min;
    // The limits may cross, which std::clamp forbids. With 4 as `lower` and 3 as `upper`, 5
    // becomes 3 and 2 becomes 4.
    for (uint32 axis = 0; axis < 3; ++axis)
        size[axis] = size[axis] > upper[axis] ? upper[axis] : std::max(size[axis], lower[axis]);
    SetSize(size);
}

AABB& AABB::ExpandByVector(const Vector3& d, AABB& out) const {
    for (uint32 axis = 0; axis < 3; ++axis) {
        const float step = d[axis];
        out.min[axis] = step > 0 ? min[axis] - step : min[axis] + step;
        out.max[axis] = step > 0 ? max[axis] + step + step : max[axis] - step;
    }
    return out;
}

bool AABB::IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                        float& distance) const {
    // A parameter is a distance only for a unit direction, so the reach is checked on the measured
    // distance instead.
    const auto entry = FindEntry(*this, origin, direction, std::numeric_limits<float>::infinity());
    if (!entry)
        return false;
    distance = Vector3::Distance(*entry, origin);
    return distance <= maxDistance;
}

bool AABB::IntersectRayRecord(const Ray& ray, const AABB& box, Vector3* point, float* distanceSquared) {
    const auto entry = FindEntry(box, ray.origin, ray.direction, ray.length);
    if (!entry)
        return false;
    if (distanceSquared)
        *distanceSquared = Vector3::DistanceSquared(*entry, ray.origin);
    if (point)
        *point = *entry;
    return true;
}

} // namespace Zorv
