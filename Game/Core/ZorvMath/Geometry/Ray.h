#pragma once

#include "ZorvMath/Geometry/AABB.h"
#include "ZorvMath/Vectors/Vector2.h"

namespace Zorv {

/// The points origin + t * direction up to a `t` of `length`. The direction need not have unit length.
struct Ray {
    Vector3 origin;
    Vector3 direction;
    float length = 0;

    constexpr Vector3 GetPoint(float t) const { return origin + direction * t; }
    constexpr AABB& GetBounds(AABB& out) const {
        return out = {Minimum(GetPoint(length), origin), Maximum(GetPoint(length), origin)};
    }
};

static_assert(sizeof(Ray) == 7 * sizeof(float) && std::is_trivially_copyable_v<Ray>);

/// Hits only the front of the triangle, from where its vertices run counter-clockwise. The parameter may
/// equal the ray's length and has no lower limit: a triangle behind the origin is hit too.
///
/// The outputs are written only on a hit, and those that are pointers may be null. `u` and `v` are the
/// weights of `v1` and `v2`.
bool IntersectRayTriangle(const Ray& ray, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                          Vector3* point, float* tSquared, Vector3* unitNormal, float& u, float& v);
bool IntersectRayTriangle(const Ray& ray, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                          Vector3* point, float* tSquared, Vector3* unitNormal);
/// For vertices of eight floats or more, with the position in floats 0 to 2. `attribute` is interpolated
/// from floats 6 and 7.
bool IntersectRayTriangle(const Ray& ray, const float* v0, const float* v1, const float* v2, Vector3* point,
                          float* tSquared, Vector3* unitNormal, Vector2* attribute);

/// Tests against the ellipsoid with the semi-axes `radius` along X and Z and `height` along Y. The ray
/// misses when it crosses the surface only below the centre. Otherwise its first crossing counts, even
/// one below the centre, and a ray that only grazes the surface counts even behind its origin.
///
/// `t` holds the nearest parameter so far. Returns whether the hit was nearer and has replaced it.
bool IntersectRayDome(const Vector3& origin, const Vector3& direction, const Vector3& centre, float radius,
                      float height, float& t);

} // namespace Zorv
