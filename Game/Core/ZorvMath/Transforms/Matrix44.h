#pragma once

#include "ZorvMath/Transforms/Quaternion.h"
#include "ZorvMath/Vectors/Lanes.h"
#include "ZorvMath/Vectors/Vector4.h"

#include <cstring>

namespace Zorv {

/// A 4x4 matrix for row vectors, stored row by row: a point is transformed as p * M, and in A * B the
/// transform A applies first. The "basis" is the upper left 3x3 part, whose rows are the images of the
/// axes; the translation is the start of row 3.
///
/// No index is checked. A function with an output returns it, and that output may be one of the inputs.
class Matrix44 {
public:
    static const Matrix44 Identity;
    static const Matrix44 Zero;
    static const Matrix44 Ones;
    /// The identity with (0, 0, -1, 0) as its last row.
    static const Matrix44 IdentityZBack;

    // Construction. Each constructor has a setter that takes the same values.

    struct Zeros {};
    struct ColumnOrder {};
    struct CrossProduct {};

    /// The identity.
    constexpr Matrix44() : Matrix44(1, 0, 0, 0, 1, 0, 0, 0, 1) {}
    constexpr explicit Matrix44(Zeros) : mElements{} {}
    // clang-format off
    constexpr Matrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : mElements{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}
    constexpr Matrix44(ColumnOrder,
                       float m00, float m10, float m20, float m30, float m01, float m11, float m21, float m31,
                       float m02, float m12, float m22, float m32, float m03, float m13, float m23, float m33)
        : mElements{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}
    // clang-format on
    /// The basis, with the rest as in the identity.
    constexpr Matrix44(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                       float m22)
        : mElements{m00, m01, m02, 0, m10, m11, m12, 0, m20, m21, m22, 0, 0, 0, 0, 1} {}
    /// Takes p to Cross(p, v). The last row is all zeros, so the matrix is not affine.
    constexpr Matrix44(CrossProduct, const Vector3& v)
        : mElements{0, -v.z, v.y, 0, v.z, 0, -v.x, 0, -v.y, v.x, 0, 0, 0, 0, 0, 0} {}
    /// The rotation of a unit quaternion.
    explicit Matrix44(const Quaternion& q);

    constexpr Matrix44& SetIdentity() { return *this = Matrix44(); }
    constexpr Matrix44& SetZero() { return *this = Matrix44(Zeros{}); }
    /// Takes the arguments of any constructor.
    template <typename... Arguments>
    requires std::is_constructible_v<Matrix44, const Arguments&...>
    constexpr Matrix44& Set(const Arguments&... arguments) { return *this = Matrix44(arguments...); }

    // Builders. A positive angle turns counter-clockwise, seen from the tip of the axis.

    /// The quaternion may have any length; zero gives the identity.
    static Matrix44& FromQuaternion(Matrix44& out, const Quaternion& q);
    /// Returns true.
    static bool FromQuaternion(const Quaternion& q, Matrix44& out);
    static constexpr Matrix44 ScaleMatrix(float x, float y, float z) { return {x, 0, 0, 0, y, 0, 0, 0, z}; }
    /// A frame at `origin` whose Y axis is the normal of the plane through `origin`, `b` and `c`, and whose
    /// X axis points toward `a` within that plane.
    static Matrix44& FromPlanePoints(Matrix44& out, const Vector3& origin, const Vector3& a, const Vector3& b,
                                     const Vector3& c);

    static Matrix44& RotationX(Matrix44& out, float angle);
    static Matrix44& RotationY(Matrix44& out, float angle);
    static Matrix44& RotationZ(Matrix44& out, float angle);
    /// Rotates about X, then Y, then Z.
    static Matrix44& RotationEuler(Matrix44& out, float aboutX, float aboutY, float aboutZ);
    /// Rolls about Z, then pitches about X, then yaws about Y.
    static Matrix44& RotationYawPitchRoll(Matrix44& out, float yaw, float pitch, float roll);
    static Matrix44& RotationAxisAngle(Matrix44& out, const Vector3& unitAxis, float angle);

    /// A view matrix that looks along +Z. An `up` along the line of sight gives a degenerate basis.
    static Matrix44& LookAt(Matrix44& out, const Vector3& eye, const Vector3& target, const Vector3& up);
    /// The same, looking along -Z.
    static Matrix44& LookAtRightHanded(Matrix44& out, const Vector3& eye, const Vector3& target,
                                       const Vector3& up);
    /// Both projections look along +Z and map the depth from `nearZ` to `farZ` onto [0, 1].
    static Matrix44& Orthographic(Matrix44& out, float width, float height, float nearZ, float farZ);
    static Matrix44& Perspective(Matrix44& out, float fovY, float aspect, float nearZ, float farZ);

    // Elements.

    constexpr float& operator()(uint32 row, uint32 column) { return mElements[4 * row + column]; }
    constexpr const float& operator()(uint32 row, uint32 column) const { return mElements[4 * row + column]; }
    constexpr float& operator[](uint32 index) { return mElements[index]; }
    constexpr const float& operator[](uint32 index) const { return mElements[index]; }
    constexpr void SetElement(uint32 index, float value) { mElements[index] = value; }

    /// The address of the matrix, of a row or of an element.
    constexpr float* Data(uint32 row = 0, uint32 column = 0) { return &(*this)(row, column); }
    constexpr const float* Data(uint32 row = 0, uint32 column = 0) const { return &(*this)(row, column); }

    /// Assignment that returns true.
    constexpr bool CopyTo(Matrix44& out) const {
        out = *this;
        return true;
    }

    /// The first three elements of a row.
    constexpr Vector3 GetRow(uint32 row) const { return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2)}; }
    constexpr Vector3& GetRow(uint32 row, Vector3& out) const { return out = GetRow(row); }
    static constexpr Vector3& GetRow(Vector3& out, const Matrix44& m, uint32 row) {
        return m.GetRow(row, out);
    }
    constexpr Matrix44& SetRow(uint32 row, const Vector3& v) {
        (*this)(row, 0) = v.x;
        (*this)(row, 1) = v.y;
        (*this)(row, 2) = v.z;
        return *this;
    }

    // Element by element.

    constexpr bool operator==(const Matrix44&) const = default;
    bool Equals(const Matrix44& other, float eps) const;
    Matrix44& operator+=(const Matrix44& other);
    Matrix44& operator-=(const Matrix44& other);
    Matrix44& operator*=(float s);
    /// Multiplies by the reciprocal. Dividing by 0 changes nothing.
    Matrix44& operator/=(float s) { return s == 0 ? *this : *this *= 1 / s; }

    // Products.

    static Matrix44& Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b);
    Matrix44 operator*(const Matrix44& other) const {
        Matrix44 product;
        return Multiply(product, *this, other);
    }
    Matrix44& operator*=(const Matrix44& other) { return Multiply(*this, *this, other); }
    /// `a` in the frame of `b`: a * b.GetInverseRigid().
    static Matrix44& GetRelative(Matrix44& out, const Matrix44& a, const Matrix44& b) {
        return Multiply(out, a, b.GetInverseRigid());
    }

    /// This basis and then the inverse of the unit quaternion's rotation. The translation is dropped.
    Matrix44 MultiplyConjugateRotation(const Quaternion& q) const;
    /// The inverse of the unit quaternion's rotation and then the basis of `m`. The translation is dropped.
    static Matrix44 ConjugateRotationMultiply(const Quaternion& q, const Matrix44& m);

    // Changes of the translation alone.

    constexpr Matrix44& SetTranslation(const Vector3& v) { return SetRow(3, v); }
    constexpr Matrix44& SetTranslation(float x, float y, float z) { return SetRow(3, {x, y, z}); }
    constexpr Matrix44& Translate(const Vector3& v) { return SetRow(3, GetRow(3) + v); }
    constexpr Matrix44& TranslateBack(const Vector3& v) { return SetRow(3, GetRow(3) - v); }
    /// Moves along the matrix's own axes.
    constexpr Matrix44& TranslateLocal(const Vector3& v) { return Translate(ThroughBasis(v)); }

    // Changes of the basis alone.

    constexpr Matrix44& ScaleRow0(float s) { return SetRow(0, GetRow(0) * s); }
    constexpr Matrix44& ScaleRow1(float s) { return SetRow(1, GetRow(1) * s); }
    constexpr Matrix44& ScaleRow2(float s) { return SetRow(2, GetRow(2) * s); }
    constexpr Matrix44& ScaleBasis(const Vector3& v) { return ScaleRow0(v.x).ScaleRow1(v.y).ScaleRow2(v.z); }

    /// The basis of `other` applies before this one.
    Matrix44& Multiply3x3(const Matrix44& other) { return SetBasisToProduct(other, *this); }
    /// The unit quaternion's rotation applies after this basis.
    Matrix44& RotateByQuaternion(const Quaternion& q) { return SetBasisToProduct(*this, Matrix44(q)); }
    /// The inverse rotation of a quaternion of any length applies before this basis.
    Matrix44& PreRotateByConjugate(const Quaternion& q);

    /// These turn the matrix about its own axes, by angles in the range of FastSin.
    Matrix44& RotateX(float angle) { return RotateRows(1, 2, angle); }
    Matrix44& RotateY(float angle) { return RotateRows(2, 0, angle); }
    Matrix44& RotateZ(float angle) { return RotateRows(0, 1, angle); }
    /// RotationEuler applies before this basis.
    Matrix44& RotateXYZ(float aboutX, float aboutY, float aboutZ) {
        return RotateZ(aboutZ).RotateY(aboutY).RotateX(aboutX);
    }

    /// Brings the rows to unit length with the error of FastInverseRoot. A row of length 0 or exactly 1 is
    /// left alone.
    Matrix44& NormalizeBasis();
    /// Makes the basis a rotation, keeping the line of row 0. A reflection is negated as a whole.
    Matrix44& Orthonormalize();
    Matrix44 GetOrthonormalized() const { return Matrix44(*this).Orthonormalize(); }

    // Inverse and transpose.

    /// Gives the zero matrix when the determinant is within 1e-5 of 0. The limit is absolute, so a uniform
    /// scale below about 0.022 counts as singular too.
    static Matrix44& GetInverse(Matrix44& out, const void* ignored, const Matrix44& m);
    Matrix44 GetInverse() const {
        Matrix44 inverse;
        return GetInverse(inverse, nullptr, *this);
    }
    Matrix44& Inverse() { return GetInverse(*this, nullptr, *this); }

    /// Inverts a rotation and a translation. A scale is first removed, by NormalizeBasis and with its error.
    Matrix44& InverseRigid();
    Matrix44 GetInverseRigid() const { return Matrix44(*this).InverseRigid(); }

    Matrix44& Transpose();
    Matrix44& Transpose(Matrix44& out) const { return (out = *this).Transpose(); }

    float Determinant() const;
    constexpr float Determinant3x3() const { return Dot(GetRow(0), Cross(GetRow(1), GetRow(2))); }

    // Decomposition.

    constexpr Vector3 GetTranslation() const { return GetRow(3); }
    constexpr Vector3& GetTranslation(Vector3& out) const { return GetRow(3, out); }
    /// The lengths of the basis rows.
    Vector3 GetScale() const { return {GetRow(0).Length(), GetRow(1).Length(), GetRow(2).Length()}; }

    /// A unit quaternion, within 2e-3 per component, whatever the scale; the identity when a basis row is no
    /// longer than 1e-6.
    Quaternion GetRotation() const;
    Quaternion& GetRotation(Quaternion& out) const { return out = GetRotation(); }
    static Quaternion& GetRotation(Quaternion& out, const Matrix44& m) { return m.GetRotation(out); }

    /// See Quaternion::ToEuler for their order and range.
    Vector3& GetEulerAngles(Vector3& out) const { return GetRotation().ToEuler(out); }
    static Vector3& GetEulerAngles(Vector3& out, const Matrix44& m) { return m.GetEulerAngles(out); }
    /// The angle in [0, 360) of a rotation about Y.
    float GetHeadingDegrees() const;

    /// Returns 0, or 1 with the outputs untouched when `m` is null.
    static int Decompose(Vector3& scale, Quaternion& rotation, Vector3& translation, const Matrix44* m);

    // Points and vectors.

    static constexpr Vector3& TransformPoint(Vector3& out, const Vector3& p, const Matrix44& m) {
        return out = m.ThroughBasis(p) + m.GetRow(3);
    }
    static constexpr Vector3& TransformPoint(Vector3& out, const Matrix44& m, const Vector3& p) {
        return TransformPoint(out, p, m);
    }
    static constexpr Vector3& TransformPoint(Vector3& p, const Matrix44& m) {
        return TransformPoint(p, p, m);
    }

    static constexpr Vector3& TransformDirection(Vector3& out, const Matrix44& m, const Vector3& v) {
        return out = m.ThroughBasis(v);
    }
    static constexpr Vector3& TransformDirection(Vector3& out, const Vector3& v, const Matrix44& m) {
        return out = m.ThroughBasis(v);
    }

    static Vector4& TransformVector4(Vector4& out, const Matrix44& m, const Vector4& v) {
        return out = std::bit_cast<Vector4>(m.ThroughRows(std::bit_cast<Detail::Lanes>(v)));
    }

    /// Divides by the resulting w, also when that is 0.
    static Vector3& TransformPointProjective(Vector3& out, const Vector3& p, const Matrix44& m) {
        Vector4 v;
        TransformVector4(v, m, {p.x, p.y, p.z, 1});
        return out = Vector3{v.x, v.y, v.z} / v.w;
    }
    /// The strides are in bytes. An `outStride` of 0 writes nothing.
    static Vector3* TransformPointsProjective(Vector3* out, uint_size outStride, const Vector3* in,
                                              uint_size inStride, const Matrix44& m, uint_size count);

    /// Into the frame of `m`, whose scale is removed as by NormalizeBasis instead of being undone.
    static Vector3& InverseTransformPoint(Vector3& out, const Matrix44& m, const Vector3& p) {
        return InverseTransformDirection(out, m, p - m.GetRow(3));
    }
    static Vector3& InverseTransformDirection(Vector3& out, const Matrix44& m, const Vector3& v);

private:
    Detail::Lanes LoadRow(uint32 row) const {
        Detail::Lanes lanes;
        std::memcpy(&lanes, Data(row), sizeof lanes);
        return lanes;
    }
    Matrix44& StoreRows(Detail::Lanes row0, Detail::Lanes row1, Detail::Lanes row2, Detail::Lanes row3) {
        std::memcpy(Data(0), &row0, sizeof row0);
        std::memcpy(Data(1), &row1, sizeof row1);
        std::memcpy(Data(2), &row2, sizeof row2);
        std::memcpy(Data(3), &row3, sizeof row3);
        return *this;
    }

    /// The row vector times the whole matrix.
    Detail::Lanes ThroughRows(Detail::Lanes v) const {
        using Detail::Shuffle;
        return (Shuffle<0, 0, 0, 0>(v) * LoadRow(0) + Shuffle<1, 1, 1, 1>(v) * LoadRow(1)) +
               (Shuffle<2, 2, 2, 2>(v) * LoadRow(2) + Shuffle<3, 3, 3, 3>(v) * LoadRow(3));
    }
    /// The row vector times the basis.
    constexpr Vector3 ThroughBasis(const Vector3& v) const {
        return GetRow(0) * v.x + GetRow(1) * v.y + GetRow(2) * v.z;
    }

    Matrix44& SetBasisToProduct(const Matrix44& a, const Matrix44& b);
    /// Turns one basis row toward another.
    Matrix44& RotateRows(uint32 from, uint32 toward, float angle);

    std::array<float, 16> mElements;
};

inline constexpr Matrix44 Matrix44::Identity = {};
inline constexpr Matrix44 Matrix44::Zero{Zeros{}};
inline constexpr Matrix44 Matrix44::Ones = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline constexpr Matrix44 Matrix44::IdentityZBack = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0};

static_assert(sizeof(Matrix44) == 16 * sizeof(float) && std::is_trivially_copyable_v<Matrix44>);

inline Matrix44& Matrix44::Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b) {
    return out.StoreRows(b.ThroughRows(a.LoadRow(0)), b.ThroughRows(a.LoadRow(1)),
                         b.ThroughRows(a.LoadRow(2)), b.ThroughRows(a.LoadRow(3)));
}

} // namespace Zorv
