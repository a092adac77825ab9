#pragma once

#include "ZorvMath/Geometry/AABB.h"

namespace Zorv {

class Matrix44;

/// A round cone, cut off at two distances from its apex.
struct Cone {
    Vector3 apex;
    Vector3 axis = {0, 0, 1};
    float halfAngle = 0;
    float cosHalfAngle = 0;
    float nearDistance = 0;
    float farDistance = 0;
    AABB bounds;

    constexpr Cone() = default;
    /// The bounds hold the whole cone, from the apex on.
    Cone(const Vector3& apex, const Vector3& unitAxis, float halfAngle, float nearDistance,
         float farDistance);
    /// The near cap is centred on the translation of `frame`, and the axis is its row 2. `nearRadius` must
    /// be less than `farRadius`. The bounds hold the far cap but only the centre of the near one, whose rim
    /// sticks out of them when the cone is tilted.
    Cone(const Matrix44& frame, float nearRadius, float farRadius, float length);

    /// `margin` moves both caps outward and the apex back by that distance. The far cap itself is outside.
    bool ContainsPoint(const Vector3& p, float margin) const;
};

static_assert(sizeof(Cone) == 16 * sizeof(float) && std::is_trivially_copyable_v<Cone>);

} // namespace Zorv
