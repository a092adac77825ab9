#pragma once

#include "ZorvMath/Vectors/Vector3.h"

namespace Zorv {

class Matrix44;

/// A rotation, when of unit length. The default value is zero, not the identity. A function with an output
/// returns it, and that output may be one of the inputs.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    static const Quaternion Identity;
    static const Quaternion Zero;

    /// The index is not checked.
    constexpr float& operator[](uint32 i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr const float& operator[](uint32 i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr bool operator==(const Quaternion&) const = default;
    constexpr bool HasZeroComponent() const { return x == 0 || y == 0 || z == 0 || w == 0; }

    // Arithmetic.

    /// The Hamilton product. Unlike in a product of matrices, the right-hand rotation applies first.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Quaternion operator+(const Quaternion& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    constexpr Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Quaternion operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Quaternion GetConjugate() const { return {-x, -y, -z, w}; }
    friend constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    constexpr float LengthSquared() const { return Dot(*this, *this); }
    float Length() const { return Root(LengthSquared()); }
    /// With the error of FastInverseRoot. Does nothing when `length` is 0 or the old one at most 1e-9.
    void SetLength(float length);

    // These three give zero for zero.
    static Quaternion& GetNormalized(Quaternion& out, const Quaternion& q);
    static Quaternion& GetNormalizedAndLength(Quaternion& out, const Quaternion& q, float& length);
    static Quaternion& Inverse(Quaternion& out, const Quaternion& q);

    /// Of the pure quaternion (v, 0). Within 1e-3 for a length up to pi / 2, and diverging beyond.
    static Quaternion& Exp(Quaternion& out, const Vector3& v);
    /// Ignores the w of `v`, so that it undoes Log.
    static Quaternion& Exp(Quaternion& out, const Quaternion& v) { return Exp(out, Vector3{v.x, v.y, v.z}); }
    /// Of a unit quaternion; the result has a w of 0. For w >= 0 it is within 2.1e-4. For a negative w the
    /// polynomial sine of the angle falls short, so the result is too long: by up to 0.25% down to w = -0.5,
    /// then by 4.6% at -0.9, 10% at -0.95 and 55% at -0.99. That sine passes 0 at w = -0.998, where the
    /// length has no bound; below, the result points the other way, and at w = -1 it is (x, y, z, 0).
    static Quaternion& Log(Quaternion& out, const Quaternion& q);

    // Construction. Half of each angle must lie in the range of FastSin, except for FromAnglesYXZ.

    /// See Matrix44::GetRotation.
    static Quaternion& FromMatrix(Quaternion& out, const Matrix44& m);
    /// The axis may have any length but 0, which gives NaN.
    static Quaternion& FromAxisAngle(Quaternion& out, const Vector3& axis, const float& angle);
    /// The shortest rotation from the direction of `a` to that of `b`, or the identity when |a||b| is at
    /// most 3e-5. The axis is scaled by FastInverseRoot, so the result may be 0.18% short of unit length,
    /// and the rotation that it stands for is off by up to that fraction of a radian at a quarter turn:
    /// for lengths from 1e-2 to 1e3 and at any angle, within 1.76e-3 (1.753e-3 measured). Directions less
    /// than 3e-5 apart give the identity; within 1e-5 of opposite, the turn is about an axis perpendicular
    /// to `a` that its largest component chooses.
    static Quaternion& FromTo(Quaternion& out, const Vector3& a, const Vector3& b);
    /// Rotates about Z, then Y, then X.
    static Quaternion& FromEulerZYX(Quaternion& out, float aboutX, float aboutY, float aboutZ);
    /// Rotates about X, then Z, then Y.
    static Quaternion& FromEulerXZY(Quaternion& out, float aboutX, float aboutY, float aboutZ);
    /// Rotates about X, then Y, then Z: the name gives the order of the arguments.
    static Quaternion& FromAnglesYXZ(Quaternion& out, float aboutY, float aboutX, float aboutZ);

    // Conversion.

    /// The angle is negative for a negative w. Without an axis it returns false and gives the Z axis, with
    /// the angle 0, or pi for a negative w.
    bool ToAxisAngle(Vector3& axis, float& angle) const;
    /// Undoes FromEulerXZY, but only for angles in [-pi / 2, pi / 2], the range of FastAtan. Within 3.6
    /// degrees of a quarter turn about Z, that angle snaps to the quarter turn and the one about X is 0.
    Vector3& ToEuler(Vector3& angles) const;
    static Vector3& ToEuler(Vector3& angles, const Quaternion& q) { return q.ToEuler(angles); }

    // Interpolation of unit quaternions, along the shorter arc. A `t` outside (0, 1) gives `a` or `b`.

    /// Estimates the angle roughly: the result is not normalised and can be 2% too long.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion& Slerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
        return out = Slerp(a, b, t);
    }
    /// Within 2e-4.
    static Quaternion& SlerpAccurate(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
    /// `angle` is acos(|Dot(a, b)|), negated when that product is negative.
    static Quaternion& SlerpWithAngle(Quaternion& out, const Quaternion& a, const Quaternion& b, float t,
                                      float angle);
    /// The spline from `p` to `q` with the control points `a` and `b`, by three times Slerp.
    static Quaternion& Squad(Quaternion& out, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                             const Quaternion& q, float t);
};

inline constexpr Quaternion Quaternion::Identity = {0, 0, 0, 1};
inline constexpr Quaternion Quaternion::Zero = {0, 0, 0, 0};

static_assert(sizeof(Quaternion) == 4 * sizeof(float) && std::is_trivially_copyable_v<Quaternion>);

namespace Detail {

/// `q` at unit length, or a fixed half turn when it has no length to speak of.
Quaternion ToUnitRotation(const Quaternion& q);

} // namespace Detail

} // namespace Zorv
