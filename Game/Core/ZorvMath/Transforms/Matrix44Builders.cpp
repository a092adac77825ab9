/*
 * Builds rotations, camera views and projections for row vectors: the first three rows hold the
 * images of the axes, the fourth the translation, and the left factor of a product applies first.
 * Rotations and views are assembled by FromBasis or RotationAbout, while projections start from a
 * scale and overwrite single entries.
 */
#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Transforms/Matrix44.h"

namespace Zorv {
namespace {

Matrix44 FromBasis(const Vector3& x, const Vector3& y, const Vector3& z) {
    return {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
}

/// `s` is 2 divided by the squared length of `q`.
Matrix44 RotationOf(const Quaternion& q, float s) {
    const auto [x, y, z, w] = q;
    return FromBasis({1 - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)},
                     {s * (x * y - z * w), 1 - s * (x * x + z * z), s * (y * z + x * w)},
                     {s * (x * z + y * w), s * (y * z - x * w), 1 - s * (x * x + y * y)});
}

Matrix44 RotationAbout(uint32 axis, float angle) {
    const uint32 from = kNextAxis[axis];
    const uint32 toward = kNextAxis[from];
    // Only the four entries of the turning plane are written below, so the 1 on the axis itself
    // has to come from the default constructor.
    Matrix44 m;
    m(from, from) = m(toward, toward) = std::cos(angle);
    m(from, toward) = std::sin(angle);
    m(toward, from) = -m(from, toward);
    return m;
}

Matrix44 View(const Vector3& eye, const Vector3& alongZ, const Vector3& up) {
    const Vector3 z = alongZ.GetNormalized();
    const Vector3 x = Cross(up, z).GetNormalized();
    const Vector3 y = Cross(z, x);
    // The transpose inverts the rotation, and must precede the translation or it would move that
    // into the last column. With the eye at (0, 0, -5) looking along +Z, the origin lands at depth
    // 5.
    return FromBasis(x, y, z).Transpose().SetTranslation(-Dot(x, eye), -Dot(y, eye), -Dot(z, eye));
}

} // namespace

// The factor 2 is right only for a unit `q`; FromQuaternion divides by the squared length instead.
Matrix44::Matrix44(const Quaternion& q) : Matrix44(RotationOf(q, 2)) {}

Matrix44& Matrix44::FromQuaternion(Matrix44& out, const Quaternion& q) {
    const float squared = q.LengthSquared();
    // For a zero quaternion the factor 0 gives the identity and avoids a division by zero.
    return out = RotationOf(q, squared > 0 ? 2 / squared : 0);
}

bool Matrix44::FromQuaternion(const Quaternion& q, Matrix44& out) {
    FromQuaternion(out, q);
    return true;
}

Matrix44& Matrix44::FromPlanePoints(Matrix44& out, const Vector3& origin, const Vector3& a, const Vector3& b,
                                    const Vector3& c) {
    // `y` is normal to the plane of `origin`, `b` and `c`, and `x` ends up as `a - origin`
    // projected onto that plane. Points on one line leave no normal.
    const Vector3 y = Cross(b - origin, c - origin);
    const Vector3 z = Cross(a - origin, y);
    const Vector3 x = Cross(y, z);
    return out = FromBasis(x.GetNormalized(), y.GetNormalized(), z.GetNormalized()).SetTranslation(origin);
}

Matrix44& Matrix44::RotationX(Matrix44& out, float angle) {
    return out = RotationAbout(0, angle);
}

Matrix44& Matrix44::RotationY(Matrix44& out, float angle) {
    return out = RotationAbout(1, angle);
}

Matrix44& Matrix44::RotationZ(Matrix44& out, float angle) {
    return out = RotationAbout(2, angle);
}

Matrix44& Matrix44::RotationEuler(Matrix44& out, float aboutX, float aboutY, float aboutZ) {
    return out = RotationAbout(0, aboutX) * RotationAbout(1, aboutY) * RotationAbout(2, aboutZ);
}

Matrix44& Matrix44::RotationYawPitchRoll(Matrix44& out, float yaw, float pitch, float roll) {
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sx = std::sin(pitch), cx = std::cos(pitch);
    const float sz = std::sin(roll), cz = std::cos(roll);
    // Equals roll about Z, then pitch about X, then yaw about Y.
    return out =
               FromBasis({cz * cy + sx * sz * sy, sz * cx, sx * sz * cy - cz * sy},
                         {cz * sy * sx - sz * cy, cz * cx, cz * cy * sx + sz * sy}, {sy * cx, -sx, cx * cy});
}

Matrix44& Matrix44::RotationAxisAngle(Matrix44& out, const Vector3& unitAxis, float angle) {
    const auto [x, y, z] = unitAxis;
    // The terms below are laid out for the opposite turn, hence the minus: a quarter turn about Z
    // gives s = -1 and the entry (0, 1) = 1, as in RotationAbout.
    const float wrapped = WrapAngle(-angle);
    const float s = FastSin(wrapped);
    const float c = FastCos(wrapped);
    const float t = 1 - c;
    return out = FromBasis({x * x * t + c, x * y * t - s * z, x * z * t + s * y},
                           {x * y * t + s * z, y * y * t + c, y * z * t - s * x},
                           {x * z * t - s * y, y * z * t + s * x, z * z * t + c});
}

Matrix44& Matrix44::LookAt(Matrix44& out, const Vector3& eye, const Vector3& target, const Vector3& up) {
    return out = View(eye, target - eye, up);
}

Matrix44& Matrix44::LookAtRightHanded(Matrix44& out, const Vector3& eye, const Vector3& target,
                                      const Vector3& up) {
    // Z points back from the target to the eye, so what lies ahead has negative z.
    return out = View(eye, eye - target, up);
}

Matrix44& Matrix44::Orthographic(Matrix44& out, float width, float height, float nearZ, float farZ) {
    out = ScaleMatrix(2 / width, 2 / height, 1 / (farZ - nearZ));
    // Maps nearZ to 0 and farZ to 1: for 1 and 5, z / 4 - 1 / 4.
    out(3, 2) = nearZ / (nearZ - farZ);
    return out;
}

Matrix44& Matrix44::Perspective(Matrix44& out, float fovY, float aspect, float nearZ, float farZ) {
    const float zoom = 1 / std::tan(fovY * 0.5f);
    out = ScaleMatrix(zoom / aspect, zoom, farZ / (farZ - nearZ));
    // Copies z into w for the later division. For planes at 1 and 5, depth is (1.25z - 1.25) / z:
    // 0 at 1, 1 at 5.
    out(2, 3) = 1;
    out(3, 2) = -nearZ * farZ / (farZ - nearZ);
    out(3, 3) = 0;
    return out;
}

} // namespace Zorv
