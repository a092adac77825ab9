/*
 * Gives a pair of floats its arithmetic, exact comparison and length. The compound operators build
 * on the plain ones, so a change to a plain operator also changes its compound form.
 */
#pragma once

#include "ZorvMath/Scalar/Roots.h"

namespace Zorv {

/// Every operator works component by component.
struct Vector2 {
    // These defaults make `Vector2{}` the zero vector, which the division by a scalar relies on.
    float x = 0;
    float y = 0;

    /// The index is not checked.
    constexpr float& operator[](uint32 i) { return i == 0 ? x : y; }
    // Any index other than 0 reads y.
    constexpr const float& operator[](uint32 i) const { return i == 0 ? x : y; }

    // Exact, with no tolerance: 0 equals -0, and a vector that holds a NaN does not even equal
    // itself.
    constexpr bool operator==(const Vector2&) const = default;
    constexpr Vector2 operator-() const { return {-x, -y}; }

    constexpr Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    /// A zero component of `v` gives infinity or NaN.
    constexpr Vector2 operator/(const Vector2& v) const { return {x / v.x, y / v.y}; }

    constexpr Vector2 operator+(float s) const { return {x + s, y + s}; }
    constexpr Vector2 operator-(float s) const { return {x - s, y - s}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    friend constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }
    /// Dividing by 0 gives the zero vector.
    constexpr Vector2 operator/(float s) const { return s == 0 ? Vector2{} : Vector2{x / s, y / s}; }

    // The sum is complete before it is assigned, so `v += v` doubles both components.
    constexpr Vector2& operator+=(const Vector2& v) { return *this = *this + v; }
    constexpr Vector2& operator-=(const Vector2& v) { return *this = *this - v; }
    constexpr Vector2& operator+=(float s) { return *this = *this + s; }
    constexpr Vector2& operator-=(float s) { return *this = *this - s; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    /// Multiplies by the reciprocal. Dividing by 0 changes nothing.
    constexpr Vector2& operator/=(float s) { return s == 0 ? *this : *this *= 1 / s; }

    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }
    // The squares overflow to infinity once a component passes about 1.8e19, even though IsFinite
    // still holds for the vector.
    float Length() const { return Root(x * x + y * y); }
};

// Keeps an array of these a plain run of floats that can be copied as bytes; another data member
// would stop the build.
static_assert(sizeof(Vector2) == 2 * sizeof(float) && std::is_trivially_copyable_v<Vector2>);

} // namespace Zorv
