#pragma once

#include "ZorvMath/Vectors/Vector3.h"

namespace Zorv {

/// A 3x3 matrix for row vectors, stored row by row. The default value is the identity.
struct Matrix33 {
    std::array<float, 9> elements = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static const Matrix33 Identity;

    /// The indices are not checked.
    constexpr float& operator()(uint32 row, uint32 column) { return elements[3 * row + column]; }
    constexpr float operator()(uint32 row, uint32 column) const { return elements[3 * row + column]; }

    /// Rotates about X, then Y, then Z, in the steps of SinDeg: a tenth of a degree.
    static Matrix33& RotationEulerDegrees(Matrix33& out, float aboutX, float aboutY, float aboutZ);
    static Matrix33& RotationEulerDegrees(Matrix33& out, const Vector3& degrees) {
        return RotationEulerDegrees(out, degrees.x, degrees.y, degrees.z);
    }
};

inline constexpr Matrix33 Matrix33::Identity = {};

static_assert(sizeof(Matrix33) == 9 * sizeof(float) && std::is_trivially_copyable_v<Matrix33>);

} // namespace Zorv
