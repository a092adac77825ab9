#pragma once

#include "ZorvMath/Transforms/Matrix44.h"

#include <span>

namespace Zorv {

/// Scales a point, then rotates it, then moves it. The default value is all zeros, not the identity. An
/// output may be one of the inputs.
///
/// The record cannot hold a shear, so the inverses and Compose are exact only for a uniform scale.
struct Transform {
    Vector3 translation;
    Vector3 scale;
    Quaternion rotation;

    static const Transform Identity;
    static const Transform Zero;
    /// A scale of 1 with a zero quaternion.
    static const Transform UnitScale;

    constexpr bool operator==(const Transform&) const = default;

    static Vector3& TransformPoint(const Vector3& p, const Transform& transform, Vector3& out);
    static Vector3& TransformPoint(Vector3& out, const Vector3& p, const Transform& transform) {
        return TransformPoint(p, transform, out);
    }
    /// Without the translation.
    static Vector3& TransformVector(const Vector3& v, const Transform& transform, Vector3& out);
    static Vector3& TransformVector(Vector3& out, const Vector3& v, const Transform& transform) {
        return TransformVector(v, transform, out);
    }
    /// Divides by the scale, then rotates back.
    static Vector3& InverseTransformVector(const Vector3& v, const Transform& transform, Vector3& out);
    static Vector3& InverseTransformVector(Vector3& out, const Vector3& v, const Transform& transform) {
        return InverseTransformVector(v, transform, out);
    }

    Transform& GetInverse(Transform& out) const;
    Transform& Invert() { return GetInverse(*this); }

    /// `a` and then `b`. Without `withScale`, `out` keeps the scale that it has.
    static Transform& Compose(const Transform& a, const Transform& b, Transform& out, bool withScale);
    /// Part by part: the sum of the translations, the product of the scales, and the rotation of `b`
    /// followed by that of `a`.
    static Transform& Combine(const Transform& a, const Transform& b, Transform& out);

    Matrix44& ToMatrix(Matrix44& out) const;
    static Matrix44& ToMatrix(Matrix44& out, const Transform& transform) { return transform.ToMatrix(out); }
    /// Three rows of four, for column vectors: the transpose of ToMatrix without its last row.
    void ToMatrix3x4(std::span<float, 12> out) const;
    static void ToMatrix3x4(std::span<float, 12> out, const Transform& transform) {
        transform.ToMatrix3x4(out);
    }
    /// By Matrix44::Decompose. Does nothing when `m` is null.
    static void FromMatrix(Transform& out, const Matrix44* m) {
        Matrix44::Decompose(out.scale, out.rotation, out.translation, m);
    }
};

inline constexpr Transform Transform::Identity = {Vector3::Zero, Vector3::One, Quaternion::Identity};
inline constexpr Transform Transform::Zero = {Vector3::Zero, Vector3::Zero, Quaternion::Zero};
inline constexpr Transform Transform::UnitScale = {Vector3::Zero, Vector3::One, Quaternion::Zero};

static_assert(sizeof(Transform) == 10 * sizeof(float) && std::is_trivially_copyable_v<Transform>);

} // namespace Zorv
