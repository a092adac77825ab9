#pragma once

#include "ZorvMath/Scalar/Roots.h"

#include <algorithm>
#include <array>
#include <cfloat>

namespace Zorv {

struct Quaternion;

/// The axis that follows each of x, y and z.
inline constexpr std::array<uint32, 3> kNextAxis = {1, 2, 0};

/// The order of three rotations about the axes; the first letter applies first.
enum class EulerOrder { XYZ, XZY, YXZ, YZX, ZXY, ZYX };

/// Every operator works component by component and none checks for a division by zero. An output may be
/// one of the inputs. The XZ functions ignore the height, y.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    static const Vector3 Zero;
    static const Vector3 One;
    static const Vector3 Max;

    /// The index is not checked.
    constexpr float& operator[](uint32 i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr const float& operator[](uint32 i) const { return i == 0 ? x : i == 1 ? y : z; }

    // Arithmetic.

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    constexpr Vector3 operator/(const Vector3& v) const { return {x / v.x, y / v.y, z / v.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& v) { return *this = *this + v; }
    constexpr Vector3& operator-=(const Vector3& v) { return *this = *this - v; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }

    friend constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    friend constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    friend constexpr Vector3 Minimum(const Vector3& a, const Vector3& b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    friend constexpr Vector3 Maximum(const Vector3& a, const Vector3& b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }

    static constexpr Vector3& Combine(Vector3& out, const Vector3& a, float s, const Vector3& b, float t) {
        return out = a * s + b * t;
    }

    // Comparison.

    constexpr bool operator==(const Vector3&) const = default;
    constexpr bool HasZeroComponent() const { return x == 0 || y == 0 || z == 0; }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    static bool NearlyEquals(const Vector3& a, const Vector3& b, float eps) {
        return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
    }

    // Length.

    constexpr float LengthSquared() const { return Dot(*this, *this); }
    constexpr float LengthSquaredXZ() const { return x * x + z * z; }
    float Length() const { return Root(LengthSquared()); }
    float LengthXZ() const { return Root(LengthSquaredXZ()); }

    bool IsLongerThan(float r) const {
        return IsLongerThanXZ(r) || std::abs(y) > r || (y * y > kNearZero && LengthSquared() > r * r);
    }
    bool IsLongerThanXZ(float r) const {
        return std::abs(x) > r || std::abs(z) > r || LengthSquaredXZ() > r * r;
    }
    bool IsWithinLength(float r) const { return !IsLongerThan(r); }
    bool IsWithinLengthXZ(float r) const { return !IsLongerThanXZ(r); }

    /// A vector whose squared length is at most kNearZero stays as it is.
    Vector3 GetNormalized() const {
        const float squared = LengthSquared();
        return squared > kNearZero ? *this * InverseRoot(squared) : *this;
    }
    void NormalizeInPlace() { *this = GetNormalized(); }

    /// Here the vector stays as it is only when the length itself is at most kNearZero.
    static void GetNormalizedAndLength(Vector3& out, const Vector3& v, float& length) {
        length = v.Length();
        out = length > kNearZero ? v / length : v;
    }
    void Normalize(float& length) { GetNormalizedAndLength(*this, *this, length); }
    /// Normalize with the error of FastInverseRoot, in the vector and in the length.
    void NormalizeFast(float& length);
    /// Does nothing when the old or the new length is at most kNearZero.
    void SetLength(float newLength);

    // Distance between points.

    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    static float DistanceXZ(const Vector3& a, const Vector3& b) { return (a - b).LengthXZ(); }
    static constexpr float DistanceSquared(const Vector3& a, const Vector3& b) {
        return (a - b).LengthSquared();
    }
    static constexpr float DistanceSquaredXZ(const Vector3& a, const Vector3& b) {
        return (a - b).LengthSquaredXZ();
    }
    /// Up to 6.1% too long.
    static constexpr float DistanceXZApprox(const Vector3& a, const Vector3& b) {
        return RoughRoot(DistanceSquaredXZ(a, b));
    }

    static bool IsWithinDistance(const Vector3& a, const Vector3& b, float r) {
        return (a - b).IsWithinLength(r);
    }
    static bool IsBeyondDistance(const Vector3& a, const Vector3& b, float r) {
        return (a - b).IsLongerThan(r);
    }
    static bool IsWithinDistanceXZ(const Vector3& a, const Vector3& b, float r) {
        return (a - b).IsWithinLengthXZ(r);
    }
    static bool IsBeyondDistanceXZ(const Vector3& a, const Vector3& b, float r) {
        return (a - b).IsLongerThanXZ(r);
    }

    // Direction. The vectors need not have unit length.

    /// Not normalised, and zero only for the zero vector.
    Vector3 GetPerpendicular() const;
    /// In [0, pi]; NaN for a zero vector.
    static float AngleBetween(const Vector3& a, const Vector3& b);
    /// Off by up to 0.06 near 0 and pi.
    static float AngleBetweenFast(const Vector3& a, const Vector3& b);
    /// Whether the cosine of the angle is within `eps` of 1. False for a zero vector.
    static bool IsSameDirection(const Vector3& a, const Vector3& b, float eps);
    /// Also true for opposite directions.
    static bool IsParallel(const Vector3& a, const Vector3& b, float eps);

    // Rotation.

    /// Turns the other way than the rotation matrices do, and within the range of FastSin only. The axis is
    /// 0 for X, 1 for Y and anything else for Z.
    void RotateAboutAxis(int axis, float angle);
    /// RotateAboutAxis for all three axes. An unknown order changes nothing.
    void RotateEuler(const Vector3& angles, EulerOrder order);
    void RotateEuler(float aboutX, float aboutY, float aboutZ, EulerOrder order) {
        RotateEuler({aboutX, aboutY, aboutZ}, order);
    }
    /// A quaternion that is not of unit length also scales, by its squared length.
    void RotateByQuaternion(const Quaternion& q);
    /// Turns the same way as the rotation matrices.
    static Vector3& RotateAroundAxis(const Vector3& v, Vector3& out, const Vector3& unitAxis, float sine,
                                     float cosine);
};

inline constexpr Vector3 Vector3::Zero = {0, 0, 0};
inline constexpr Vector3 Vector3::One = {1, 1, 1};
inline constexpr Vector3 Vector3::Max = {FLT_MAX, FLT_MAX, FLT_MAX};

static_assert(sizeof(Vector3) == 3 * sizeof(float) && std::is_trivially_copyable_v<Vector3>);

/// The index of the greatest component by signed value; the lowest such index in a tie.
constexpr uint32 GreatestAxis(const Vector3& v) {
    const uint32 axis = v.y > v.x ? 1 : 0;
    return v.z > v[axis] ? 2 : axis;
}

} // namespace Zorv
