#include "ZorvMath/Geometry/BoundingSphere.h"

#include <cstring>

namespace Zorv {
namespace {

Vector3 PointAt(const Vector3* points, std::size_t index, uint_size stride) {
    Vector3 point;
    std::memcpy(&point, reinterpret_cast<const std::byte*>(points) + index * stride, sizeof point);
    return point;
}

/// Grows the sphere just enough to hold both the point and all that it held.
void Enclose(const Vector3& point, Vector3& centre, float& radius) {
    const Vector3 offset = point - centre;
    if (offset.LengthSquared() > radius * radius) {
        const float distance = offset.Length();
        const float grown = (radius + distance) * 0.5f;
        centre += offset * ((grown - radius) / distance);
        radius = grown;
    }
}

} // namespace

void BoundingSphere::FromExtremePoints(const Vector3* points, uint_size count, uint_size stride,
                                       Vector3& centre, float& radius) {
    const Vector3 first = count > 0 ? PointAt(points, 0, stride) : Vector3::Zero;
    Vector3 least[] = {first, first, first};
    Vector3 greatest[] = {first, first, first};
    for (uint_size i = 1; i < count; ++i) {
        const Vector3 point = PointAt(points, i, stride);
        for (uint32 axis = 0; axis < 3; ++axis) {
            if (point[axis] < least[axis][axis])
                least[axis] = point;
            if (point[axis] > greatest[axis][axis])
                greatest[axis] = point;
        }
    }

    Vector3 spread;
    for (uint32 axis = 0; axis < 3; ++axis)
        spread[axis] = Vector3::DistanceSquared(least[axis], greatest[axis]);
    const uint32 widest = spread.y > std::max(spread.x, spread.z)   ? 1
                          : spread.z > std::max(spread.x, spread.y) ? 2
                                                                    : 0;
    centre = (least[widest] + greatest[widest]) * 0.5f;
    radius = Vector3::Distance(centre, greatest[widest]);
}

void BoundingSphere(const Vector3* points, uint_size count, uint_size stride, Vector3& centre,
                    float& radius) {
    BoundingSphere::FromExtremePoints(points, count, stride, centre, radius);
    if (count < 2)
        return;
    // The order shapes the sphere. Point 0 comes last, so it counts only when the others leave it outside.
    for (uint_size i = 1; i < count; ++i)
        Enclose(PointAt(points, i, stride), centre, radius);
    Enclose(PointAt(points, 0, stride), centre, radius);

    // Each move of the centre was rounded, which can leave a point just outside.
    float farthest = 0;
    for (uint_size i = 0; i < count; ++i)
        farthest = std::max(farthest, Vector3::DistanceSquared(PointAt(points, i, stride), centre));
    if (farthest > radius * radius)
        radius = std::nextafter(std::sqrt(farthest), FLT_MAX);
}

} // namespace Zorv
