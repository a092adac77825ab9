#pragma once

#include "ZorvMath/Vectors/Vector3.h"

#include <span>

namespace Zorv {

struct Ray;

/// A box as its minimum x, y and z and then its maximum x, y and z.
using BoxFloats = std::span<const float, 6>;

/// An axis-aligned box. The default one is empty, such that the first point added becomes the whole box.
/// An output may be one of the inputs.
struct AABB {
    Vector3 min = Vector3::Max;
    Vector3 max = -Vector3::Max;

    constexpr bool operator==(const AABB&) const = default;
    bool NearlyEquals(const AABB& other, float eps) const {
        return Vector3::NearlyEquals(min, other.min, eps) && Vector3::NearlyEquals(max, other.max, eps);
    }

    constexpr std::array<float, 6> ToFloats() const { return {min.x, min.y, min.z, max.x, max.y, max.z}; }
    /// Bit 0 of the index picks the maximum of y, bit 1 that of x and bit 2 that of z. Zero for an index
    /// outside 0 to 7.
    constexpr Vector3 GetCorner(int index) const {
        if (index < 0 || index > 7)
            return Vector3::Zero;
        return {index & 2 ? max.x : min.x, index & 1 ? max.y : min.y, index & 4 ? max.z : min.z};
    }

    constexpr void SetEmpty() { *this = {}; }
    constexpr bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    constexpr void AddPoint(const Vector3& p) { *this = {Minimum(min, p), Maximum(max, p)}; }
    void AddPoints(const Vector3* points, int count);
    constexpr void AddBox(const AABB& other) {
        if (!other.IsEmpty())
            *this = {Minimum(min, other.min), Maximum(max, other.max)};
    }
    static AABB& Union(AABB& out, const AABB& a, const AABB& b);
    /// Empty for boxes that lie apart.
    static constexpr AABB& Intersection(AABB& out, const AABB& a, const AABB& b) {
        return out = {Maximum(a.min, b.min), Minimum(a.max, b.max)};
    }

    /// Keeps the centre.
    void SetSize(const Vector3& size);
    /// Keeps the centre. A size above `upper` becomes `upper`, even where `lower` is greater.
    void ClampSize(const Vector3& lower, const Vector3& upper);
    /// Moves both faces of each axis outward by the magnitude of `d`. This is lopsided: where `d` is
    /// positive, the maximum moves twice as far.
    AABB& ExpandByVector(const Vector3& d, AABB& out) const;

    /// The faces at the maximum are outside.
    constexpr bool ContainsPoint(const Vector3& p) const {
        return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y && min.z <= p.z && p.z < max.z;
    }
    /// Ignores y, and all four edges are inside.
    constexpr bool ContainsPointXZ(const Vector3& p) const {
        return min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z;
    }
    constexpr bool ContainsBox(const AABB& other) const {
        return other.min.x >= min.x && other.min.y >= min.y && other.min.z >= min.z && other.max.x <= max.x &&
               other.max.y <= max.y && other.max.z <= max.z;
    }

    /// Whether the ray enters the box within `maxDistance`, whatever the length of `direction`. `distance`
    /// is written whenever it enters at all, and is 0 from inside.
    bool IntersectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                      float& distance) const;
    /// Whether the ray starts inside the box or enters it at a parameter below its length. The outputs may
    /// be null and are written only on a hit.
    static bool IntersectRayRecord(const Ray& ray, const AABB& box, Vector3* point, float* distanceSquared);
};

static_assert(sizeof(AABB) == 6 * sizeof(float) && std::is_trivially_copyable_v<AABB>);

} // namespace Zorv
