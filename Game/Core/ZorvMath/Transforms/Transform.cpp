/*
 * Maps points and vectors through scale, rotation and translation, and joins, inverts or exports
 * such records. Where `out` has the type of an input, the new value is worked out before it is
 * stored, so aliasing does no harm.
 */
#include "ZorvMath/Transforms/Transform.h"

namespace Zorv {
namespace {

Vector3 Rotated(Vector3 v, const Quaternion& q) {
    v.RotateByQuaternion(q);
    return v;
}

} // namespace

Vector3& Transform::TransformPoint(const Vector3& p, const Transform& transform, Vector3& out) {
    return out = Rotated(p * transform.scale, transform.rotation) + transform.translation;
}

Vector3& Transform::TransformVector(const Vector3& v, const Transform& transform, Vector3& out) {
    return out = Rotated(v * transform.scale, transform.rotation);
}

Vector3& Transform::InverseTransformVector(const Vector3& v, const Transform& transform, Vector3& out) {
    return out = Rotated(v / transform.scale, transform.rotation.GetConjugate());
}

Transform& Transform::GetInverse(Transform& out) const {
    const Quaternion back = rotation.GetConjugate();
    // With scale 2, no rotation and translation (4, 0, 0), this gives scale 0.5 and translation
    // (-2, 0, 0): x = 1 maps to 6, and 6 * 0.5 - 2 is 1 again.
    return out = {-Rotated(translation / scale, back), Vector3::One / scale, back};
}

Transform& Transform::Compose(const Transform& a, const Transform& b, Transform& out, bool withScale) {
    // The scale of `b` acts on this translation even without `withScale`.
    TransformPoint(a.translation, b, out.translation);
    if (withScale)
        out.scale = b.scale * a.scale;
    out.rotation = b.rotation * a.rotation;
    return out;
}

Transform& Transform::Combine(const Transform& a, const Transform& b, Transform& out) {
    return out = {a.translation + b.translation, a.scale * b.scale, a.rotation * b.rotation};
}

Matrix44& Transform::ToMatrix(Matrix44& out) const {
    return out.SetIdentity().ScaleBasis(scale).RotateByQuaternion(rotation).SetTranslation(translation);
}

void Transform::ToMatrix3x4(std::span<float, 12> out) const {
    // The transpose puts one translation component at the end of each of the first three rows.
    const Matrix44 m = Matrix44(rotation).ScaleBasis(scale).SetTranslation(translation).Transpose();
    std::copy_n(m.Data(), out.size(), out.begin());
}

} // namespace Zorv
