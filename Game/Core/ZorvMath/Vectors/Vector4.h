/*
 * Stores four floats with indexed access, exact comparison and length, but no arithmetic
 * operators.
 */
#pragma once

#include "ZorvMath/Scalar/Roots.h"

namespace Zorv {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    static const Vector4 One;

    /// The index is not checked.
    constexpr float& operator[](uint32 i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const float& operator[](uint32 i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr bool operator==(const Vector4&) const = default;

    // Here w counts like the other components: (0, 0, 0, 2) gives 4.
    constexpr float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return Root(LengthSquared()); }
    /// NaN for the zero vector.
    float InverseLength() const { return InverseRoot(LengthSquared()); }
};

inline constexpr Vector4 Vector4::One = {1, 1, 1, 1};

// Guards the layout of four packed floats, so arrays can be copied as bytes.
static_assert(sizeof(Vector4) == 4 * sizeof(float) && std::is_trivially_copyable_v<Vector4>);

} // namespace Zorv
