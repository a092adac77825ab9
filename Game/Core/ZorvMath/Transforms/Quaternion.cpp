#include "ZorvMath/Transforms/Quaternion.h"

#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Transforms/Matrix44.h"

namespace Zorv {
namespace {

using Detail::Lanes;
using Detail::Shuffle;

constexpr float kLeastLengthSquared = 1e-18f;

/// Of one float, or of four at once.
template <typename Real>
Real TaylorSin(Real x) {
    const Real square = x * x;
    return x * (1 + square * (-0.16666667f + square * (0.008333334f + square * -0.0001984127f)));
}

float TaylorCos(float x) {
    return Detail::Polynomial(x * x, 1.0f, -0.5f, 0.041666668f, -0.0013888889f);
}

Quaternion Join(const Vector3& v, float w) {
    return {v.x, v.y, v.z, w};
}

Quaternion AboutAxis(uint32 axis, float angle) {
    Quaternion q = {0, 0, 0, FastCos(angle * 0.5f)};
    q[axis] = FastSin(angle * 0.5f);
    return q;
}

Vector3 HalfTurnAxis(const Vector3& v) {
    if (std::abs(v.x) > std::abs(v.y) && std::abs(v.x) > std::abs(v.z))
        return {-v.y, v.x, 0};
    return std::abs(v.y) > std::abs(v.z) ? Vector3{0, -v.z, v.y} : Vector3{v.z, 0, -v.x};
}

/// Correctly rounded: a product of two floats is exact in double precision, so only the difference rounds.
/// In single precision, directions about parallel give a cross product that is mostly rounding, whose
/// direction is noise.
Vector3 PreciseCross(const Vector3& a, const Vector3& b) {
    const auto across = [](float p, float q, float r, float s) {
        return static_cast<float>(double{p} * q - double{r} * s);
    };
    return {across(a.y, b.z, a.z, b.y), across(a.z, b.x, a.x, b.z), across(a.x, b.y, a.y, b.x)};
}

/// 1 for either zero. There is no branch, which would be mispredicted for every other pair of rotations.
float SignOf(float value) {
    return std::copysign(1.0f, value + 0.0f);
}

/// The point at `t` of the arc from `a` to `b`, or to the negative of `b` for a negative `direction`.
inline Quaternion OnArc(const Quaternion& a, const Quaternion& b, float t, float arc, float direction) {
    if (arc < kNearZero)
        return a * (1 - t) + b * t;
    const Lanes sines = TaylorSin(Lanes{1 - t, std::copysign(t, direction), 1, 1} * arc);
    const Lanes weights = sines / Shuffle<2, 2, 2, 2>(sines);
    return std::bit_cast<Quaternion>(std::bit_cast<Lanes>(a) * Shuffle<0, 0, 0, 0>(weights) +
                                     std::bit_cast<Lanes>(b) * Shuffle<1, 1, 1, 1>(weights));
}

} // namespace

Quaternion Detail::ToUnitRotation(const Quaternion& q) {
    constexpr Quaternion kFallback = {0.5768468f, 0.5768468f, 0.5768468f, 0};
    return q.LengthSquared() > kLeastLengthSquared ? q / q.Length() : kFallback;
}

void Quaternion::SetLength(float length) {
    if (length != 0 && LengthSquared() > kLeastLengthSquared)
        *this = *this * (FastInverseRoot(LengthSquared()) * length);
}

Quaternion& Quaternion::GetNormalized(Quaternion& out, const Quaternion& q) {
    float length;
    return GetNormalizedAndLength(out, q, length);
}

Quaternion& Quaternion::GetNormalizedAndLength(Quaternion& out, const Quaternion& q, float& length) {
    length = q.Length();
    return out = length > 0 ? q / length : Zero;
}

Quaternion& Quaternion::Inverse(Quaternion& out, const Quaternion& q) {
    const float squared = q.LengthSquared();
    return out = squared > 0 ? q.GetConjugate() / squared : Zero;
}

Quaternion& Quaternion::Exp(Quaternion& out, const Vector3& v) {
    const float angle = v.Length();
    const float sine = TaylorSin(angle);
    return out = Join(std::abs(sine) >= kNearZero ? v * (sine / angle) : v, TaylorCos(angle));
}

Quaternion& Quaternion::Log(Quaternion& out, const Quaternion& q) {
    const Vector3 v = {q.x, q.y, q.z};
    const float angle = FastAcos(q.w);
    const float sine = TaylorSin(angle);
    return out = Join(std::abs(q.w) < 1 && std::abs(sine) >= kNearZero ? v * (angle / sine) : v, 0);
}

Quaternion& Quaternion::FromMatrix(Quaternion& out, const Matrix44& m) {
    return m.GetRotation(out);
}

Quaternion& Quaternion::FromAxisAngle(Quaternion& out, const Vector3& axis, const float& angle) {
    const float half = angle * 0.5f;
    return out = Join(axis / axis.Length() * FastSin(half), FastCos(half));
}

Quaternion& Quaternion::FromTo(Quaternion& out, const Vector3& a, const Vector3& b) {
    const float lengthsSquared = a.LengthSquared() * b.LengthSquared();
    if (lengthsSquared <= kNearZero)
        return out = Identity;

    // The estimate's 0.18% in the cosine would turn nearly equal directions by up to 0.06 rad. In the scale
    // of the axis below, it turns the result by at most 0.18% of a radian.
    const float cosine = std::clamp(Dot(a, b) * InverseRoot(lengthsSquared), -1.0f, 1.0f);
    Vector3 axis = PreciseCross(a, b);
    // Against the lengths, the squared cross product is the squared sine of the angle.
    const float sineSquared = axis.LengthSquared() / lengthsSquared;
    if (cosine >= 0 && sineSquared <= kNearZero)
        return out = Identity;
    if (sineSquared < 1e-10f)
        axis = HalfTurnAxis(a);

    const float axisSquared = axis.LengthSquared();
    float scale = Root(0.5f - 0.5f * cosine);
    if (axisSquared < 0.99999f || axisSquared > 1.00001f)
        scale *= FastInverseRoot(axisSquared);
    return out = Join(axis * scale, Root(0.5f * cosine + 0.5f));
}

Quaternion& Quaternion::FromEulerZYX(Quaternion& out, float aboutX, float aboutY, float aboutZ) {
    return out = Detail::ToUnitRotation(AboutAxis(0, aboutX) * AboutAxis(1, aboutY) * AboutAxis(2, aboutZ));
}

Quaternion& Quaternion::FromEulerXZY(Quaternion& out, float aboutX, float aboutY, float aboutZ) {
    return out = Detail::ToUnitRotation(AboutAxis(1, aboutY) * AboutAxis(2, aboutZ) * AboutAxis(0, aboutX));
}

Quaternion& Quaternion::FromAnglesYXZ(Quaternion& out, float aboutY, float aboutX, float aboutZ) {
    const double sx = std::sin(aboutX * 0.5), cx = std::cos(aboutX * 0.5);
    const double sy = std::sin(aboutY * 0.5), cy = std::cos(aboutY * 0.5);
    const double sz = std::sin(aboutZ * 0.5), cz = std::cos(aboutZ * 0.5);
    return out = {static_cast<float>(cy * sx * cz - sy * cx * sz),
                  static_cast<float>(sy * cx * cz + cy * sx * sz),
                  static_cast<float>(cy * cx * sz - sy * sx * cz),
                  static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

bool Quaternion::ToAxisAngle(Vector3& axis, float& angle) const {
    const Vector3 v = {x, y, z};
    if (v.LengthSquared() > 0) {
        const float length = v.Length();
        axis = v / length;
        angle = 2 * FastAtan(length, w);
        return true;
    }
    axis = {0, 0, 1};
    angle = w >= 0 ? 0 : kPi;
    return false;
}

Vector3& Quaternion::ToEuler(Vector3& angles) const {
    const float squared = LengthSquared();
    const float halfSineZ = x * y + z * w;
    if (halfSineZ > 0.499f * squared)
        return angles = {0, 2 * FastAtan(x, w), kHalfPi};
    if (halfSineZ < -0.499f * squared)
        return angles = {0, -2 * FastAtan(x, w), -kHalfPi};
    return angles = {FastAtan(2 * x * w - 2 * y * z, -x * x + y * y - z * z + w * w),
                     FastAtan(2 * y * w - 2 * x * z, x * x - y * y - z * z + w * w),
                     FastAsin(2 * halfSineZ / squared)};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t >= 1)
        return b;
    const float dot = Dot(a, b);
    const float cosine = std::abs(dot);
    if (t <= 0 || a == b || cosine >= 1)
        return a;
    return OnArc(a, b, t, Detail::ArcCosineFactor(cosine) * RoughRoot(1 - cosine), SignOf(dot));
}

Quaternion& Quaternion::SlerpAccurate(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    const float dot = Dot(a, b);
    // With no angle left between them, only the sign of the product tells that `b` is the negative of `a`.
    if (dot <= -1 && t < 1)
        return out = a;
    return SlerpWithAngle(out, a, b, t, FastAcos(std::abs(dot)) * SignOf(dot));
}

Quaternion& Quaternion::SlerpWithAngle(Quaternion& out, const Quaternion& a, const Quaternion& b, float t,
                                       float angle) {
    return out = t <= 0 ? a : t >= 1 ? b : OnArc(a, b, t, std::abs(angle), angle);
}

Quaternion& Quaternion::Squad(Quaternion& out, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                              const Quaternion& q, float t) {
    return out = Slerp(Slerp(p, q, t), Slerp(a, b, t), 2 * t * (1 - t));
}

} // namespace Zorv
