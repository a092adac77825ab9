/*
 * Normalises vectors, compares their directions and rotates them. The direction tests share one
 * cosine, and the Euler rotation is a chain of single-axis turns. Rotations work from old values
 * held in copies or temporaries, because each new component needs old ones.
 */
#include "ZorvMath/Vectors/Vector3.h"

#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Transforms/Quaternion.h"

namespace Zorv {
namespace {

// Rows follow the enumerators of EulerOrder, whose value is the row index: YZX is 3 and selects
// {1, 2, 0}. Change both together.
constexpr uint32 kAxesOfOrder[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

/// A quarter turn of the part of `v` that lies in the plane of `axis` and the next one.
Vector3 PerpendicularFrom(const Vector3& v, uint32 axis) {
    // The third component keeps its default of 0. For (1, 2, 3) and axis 2 the result is (-3, 0,
    // 1), whose dot product with `v` is -3 + 3 = 0.
    Vector3 result;
    result[axis] = v[kNextAxis[axis]];
    result[kNextAxis[axis]] = -v[axis];
    return result;
}

float CosineBetween(const Vector3& a, const Vector3& b) {
    return Dot(a, b) * InverseRoot(a.LengthSquared() * b.LengthSquared());
}

bool IsNearOne(float value, float eps) {
    return 1 - eps <= value && value <= 1 + eps;
}

} // namespace

void Vector3::NormalizeFast(float& length) {
    const float inverse = FastInverseRoot(LengthSquared());
    // Reuses the estimate instead of taking a second root. The caller gets this length even when
    // the vector is left alone.
    length = 1 / inverse;
    if (length > kNearZero)
        *this *= inverse;
}

void Vector3::SetLength(float newLength) {
    const float length = Length();
    if (newLength > kNearZero && length > kNearZero)
        *this *= newLength / length;
}

Vector3 Vector3::GetPerpendicular() const {
    const Vector3 result = PerpendicularFrom(*this, GreatestAxis(*this));
    if (result != Zero)
        return result;
    // The signed choice can land on two zero components: (0, 0, -5) picks axis 0 and yields zero.
    // By magnitude it picks axis 2 and yields (5, 0, 0).
    return PerpendicularFrom(*this, GreatestAxis({std::abs(x), std::abs(y), std::abs(z)}));
}

float Vector3::AngleBetween(const Vector3& a, const Vector3& b) {
    return FastAcos(CosineBetween(a, b));
}

float Vector3::AngleBetweenFast(const Vector3& a, const Vector3& b) {
    return FastAcos(Dot(a, b) * FastInverseRoot(a.LengthSquared() * b.LengthSquared()));
}

bool Vector3::IsSameDirection(const Vector3& a, const Vector3& b, float eps) {
    return IsNearOne(CosineBetween(a, b), eps);
}

bool Vector3::IsParallel(const Vector3& a, const Vector3& b, float eps) {
    return IsNearOne(std::abs(CosineBetween(a, b)), eps);
}

void Vector3::RotateAboutAxis(int axis, float angle) {
    const uint32 first = kNextAxis[axis == 0 || axis == 1 ? axis : 2];
    const uint32 second = kNextAxis[first];
    const float sine = FastSin(angle);
    const float cosine = FastCos(angle);
    // The second assignment needs the component that the first overwrites. A quarter turn about Z
    // takes (1, 0, 0) to about (0, -1, 0).
    const Vector3 old = *this;
    (*this)[first] = old[first] * cosine + old[second] * sine;
    (*this)[second] = old[second] * cosine - old[first] * sine;
}

void Vector3::RotateEuler(const Vector3& angles, EulerOrder order) {
    const auto row = static_cast<uint32>(order);
    if (row >= std::size(kAxesOfOrder))
        return;
    // Turning a copy keeps `angles` intact for the whole loop, even if it refers to this same
    // vector.
    Vector3 rotated = *this;
    for (const uint32 axis : kAxesOfOrder[row])
        rotated.RotateAboutAxis(static_cast<int>(axis), angles[axis]);
    *this = rotated;
}

void Vector3::RotateByQuaternion(const Quaternion& q) {
    // `t` is `q` times the vector taken as a quaternion with w = 0; the next step multiplies by
    // the conjugate of `q`. The w of that product would be 0, so it is not computed.
    const Quaternion t = {q.w * x + q.y * z - q.z * y, q.w * y + q.z * x - q.x * z,
                          q.w * z + q.x * y - q.y * x, -q.x * x - q.y * y - q.z * z};
    *this = {-t.w * q.x + t.x * q.w - t.y * q.z + t.z * q.y, -t.w * q.y + t.y * q.w - t.z * q.x + t.x * q.z,
             -t.w * q.z + t.z * q.w - t.x * q.y + t.y * q.x};
}

Vector3& Vector3::RotateAroundAxis(const Vector3& v, Vector3& out, const Vector3& unitAxis, float sine,
                                   float cosine) {
    const auto [x, y, z] = unitAxis;
    const float t = 1 - cosine;
    // The rows form the rotation matrix for the axis; `sine` and `cosine` must belong to the same
    // angle. For axis Z with sine 1 and cosine 0, (1, 0, 0) becomes (0, 1, 0).
    const Vector3 row0 = {(1 - x * x) * cosine + x * x, x * y * t - z * sine, x * z * t + y * sine};
    const Vector3 row1 = {x * y * t + z * sine, (1 - y * y) * cosine + y * y, y * z * t - x * sine};
    const Vector3 row2 = {x * z * t - y * sine, y * z * t + x * sine, (1 - z * z) * cosine + z * z};
    return out = {Dot(row0, v), Dot(row1, v), Dot(row2, v)};
}

} // namespace Zorv
