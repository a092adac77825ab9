/*
 * Builds a rotation matrix from three angles in degrees, as the written-out product of the
 * rotations about X, Y and Z.
 */
#include "ZorvMath/Transforms/Matrix33.h"

#include "ZorvMath/Scalar/SinTable.h"

namespace Zorv {

Matrix33& Matrix33::RotationEulerDegrees(Matrix33& out, float aboutX, float aboutY, float aboutZ) {
    // With 90 about X alone, the second row becomes (0, 0, 1): Y turns to Z.
    const float sx = SinDeg(aboutX), cx = CosDeg(aboutX);
    const float sy = SinDeg(aboutY), cy = CosDeg(aboutY);
    const float sz = SinDeg(aboutZ), cz = CosDeg(aboutZ);
    // clang-format off
    out.elements = {cy * cz,                cy * sz,                -sy,
                    sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                    cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
    // clang-format on
    return out;
}

} // namespace Zorv
