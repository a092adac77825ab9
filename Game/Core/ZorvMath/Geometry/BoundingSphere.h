#pragma once

#include "ZorvMath/Vectors/Vector3.h"

namespace Zorv {

/// Finds a sphere that contains all the points, though not the smallest one. `stride` is the number of
/// bytes from one point to the next. Without points, the centre and the radius are zero.
void BoundingSphere(const Vector3* points, uint_size count, uint_size stride, Vector3& centre, float& radius);

struct BoundingSphere {
    /// The first guess, which may leave points outside: the sphere between the two points at the ends of
    /// an axis, for the axis where they lie farthest apart.
    static void FromExtremePoints(const Vector3* points, uint_size count, uint_size stride, Vector3& centre,
                                  float& radius);
};

} // namespace Zorv
