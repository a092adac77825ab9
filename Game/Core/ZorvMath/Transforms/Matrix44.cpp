/*
 * Works out the larger operations on row-vector matrices: turning and repairing the basis,
 * inverting, and taking a matrix apart into scale, rotation and translation. Changes of the basis
 * go through SetRow and leave the translation and the fourth column alone. GetInverse divides
 * cofactors by the determinant and so undoes scale too, while InverseRigid and
 * InverseTransformDirection normalize the rows and use the transpose, which is an inverse only if
 * the rows are perpendicular.
 */
#include "ZorvMath/Transforms/Matrix44.h"

#include "ZorvMath/Scalar/Trigonometry.h"

#include <utility>

namespace Zorv {

using Detail::Lanes;
using Detail::Shuffle;

bool Matrix44::Equals(const Matrix44& other, float eps) const {
    return std::equal(mElements.begin(), mElements.end(), other.mElements.begin(),
                      [eps](float a, float b) { return std::abs(a - b) <= eps; });
}

Matrix44& Matrix44::operator+=(const Matrix44& other) {
    for (uint32 i = 0; i < mElements.size(); ++i)
        mElements[i] += other[i];
    return *this;
}

Matrix44& Matrix44::operator-=(const Matrix44& other) {
    for (uint32 i = 0; i < mElements.size(); ++i)
        mElements[i] -= other[i];
    return *this;
}

Matrix44& Matrix44::operator*=(float s) {
    if (s != 1) {
        for (float& element : mElements)
            element *= s;
    }
    return *this;
}

Matrix44& Matrix44::SetBasisToProduct(const Matrix44& a, const Matrix44& b) {
    // All three rows are computed before one is written, because `a` or `b` may be this matrix.
    // Row 3 stays, so a result that starts from the identity has no translation.
    const Vector3 row0 = b.ThroughBasis(a.GetRow(0));
    const Vector3 row1 = b.ThroughBasis(a.GetRow(1));
    const Vector3 row2 = b.ThroughBasis(a.GetRow(2));
    return SetRow(0, row0).SetRow(1, row1).SetRow(2, row2);
}

Matrix44 Matrix44::MultiplyConjugateRotation(const Quaternion& q) const {
    return Matrix44().SetBasisToProduct(*this, Matrix44(q.GetConjugate()));
}

Matrix44 Matrix44::ConjugateRotationMultiply(const Quaternion& q, const Matrix44& m) {
    return Matrix44().SetBasisToProduct(Matrix44(q.GetConjugate()), m);
}

Matrix44& Matrix44::PreRotateByConjugate(const Quaternion& q) {
    Matrix44 rotation;
    return Multiply3x3(FromQuaternion(rotation, q.GetConjugate()));
}

Matrix44& Matrix44::RotateRows(uint32 from, uint32 toward, float angle) {
    const float sine = FastSin(angle);
    const float cosine = FastCos(angle);
    const Vector3 a = GetRow(from);
    const Vector3 b = GetRow(toward);
    // Turning the identity by a quarter with from = 0 and toward = 1 gives the rows (0, 1, 0) and
    // (-1, 0, 0), but for rounding.
    return SetRow(from, a * cosine + b * sine).SetRow(toward, b * cosine - a * sine);
}

Matrix44& Matrix44::NormalizeBasis() {
    for (uint32 row = 0; row < 3; ++row) {
        const float squared = GetRow(row).LengthSquared();
        if (squared > 0 && squared != 1)
            SetRow(row, GetRow(row) * FastInverseRoot(squared));
    }
    return *this;
}

Matrix44& Matrix44::Orthonormalize() {
    for (uint32 row = 0; row < 3; ++row) {
        Vector3 axis = GetRow(row);
        // The earlier rows are already normalized, so each dot product is the length of `axis`
        // along that row. Row 0 has nothing taken off, which is why its line survives.
        for (uint32 done = 0; done < row; ++done)
            axis -= GetRow(done) * Dot(GetRow(done), axis);
        SetRow(row, axis.GetNormalized());
    }
    // Negating three rows flips the sign of the determinant: a diagonal of (1, 1, -1) ends as (-1,
    // -1, 1).
    return Determinant3x3() < 0 ? ScaleBasis(-Vector3::One) : *this;
}

Matrix44& Matrix44::GetInverse(Matrix44& out, const void*, const Matrix44& m) {
    constexpr float kLeastDeterminant = 1e-5f;

    // These shuffles and the four after them transpose the matrix. All of `m` is in local values
    // before the first store, so `out` may be `m`.
    const Lanes upperLeft = Shuffle<0, 4, 1, 5>(m.LoadRow(0), m.LoadRow(1));
    const Lanes upperRight = Shuffle<2, 6, 3, 7>(m.LoadRow(0), m.LoadRow(1));
    const Lanes lowerLeft = Shuffle<0, 4, 1, 5>(m.LoadRow(2), m.LoadRow(3));
    const Lanes lowerRight = Shuffle<2, 6, 3, 7>(m.LoadRow(2), m.LoadRow(3));
    const Lanes column[] = {
        Shuffle<0, 1, 4, 5>(upperLeft, lowerLeft), Shuffle<2, 3, 6, 7>(upperLeft, lowerLeft),
        Shuffle<0, 1, 4, 5>(upperRight, lowerRight), Shuffle<2, 3, 6, 7>(upperRight, lowerRight)};
    // The columns with row 0 in the place of row 1, row 2 in the place of row 3, and the other way round.
    const Lanes swapped[] = {Shuffle<1, 0, 3, 2>(column[0]), Shuffle<1, 0, 3, 2>(column[1]),
                             Shuffle<1, 0, 3, 2>(column[2]), Shuffle<1, 0, 3, 2>(column[3])};

    // The 2x2 determinants of two columns as (lower, -lower, upper, -upper), where "upper" is that of rows 0
    // and 1. These are the signs that the cofactors need.
    const auto minors = [&](int i, int j) {
        return Shuffle<2, 3, 0, 1>(column[i] * swapped[j] - swapped[i] * column[j]);
    };
    const Lanes d01 = minors(0, 1), d02 = minors(0, 2), d03 = minors(0, 3);
    const Lanes d12 = minors(1, 2), d13 = minors(1, 3), d23 = minors(2, 3);

    const float determinant = d01[2] * d23[0] - d02[2] * d13[0] + d03[2] * d12[0] + d12[2] * d03[0] -
                              d13[2] * d02[0] + d23[2] * d01[0];
    // Written as a negation so that a NaN determinant also gives the zero matrix.
    if (!(std::abs(determinant) > kLeastDeterminant))
        return out.SetZero();
    // Row j combines the columns other than j, and lane k leaves out row k. That is the transposed
    // cofactor matrix already.
    return out.StoreRows((swapped[1] * d23 - swapped[2] * d13 + swapped[3] * d12) / determinant,
                         (swapped[2] * d03 - swapped[0] * d23 - swapped[3] * d02) / determinant,
                         (swapped[0] * d13 - swapped[1] * d03 + swapped[3] * d01) / determinant,
                         (swapped[1] * d02 - swapped[0] * d12 - swapped[2] * d01) / determinant);
}

Matrix44& Matrix44::InverseRigid() {
    const Vector3 translation = GetTranslation();
    // The translation must be zero before the transpose, which would otherwise carry it into the
    // fourth column. The saved one then goes through the inverted basis and is subtracted.
    NormalizeBasis().SetTranslation(Vector3::Zero).Transpose();
    return TranslateBack(ThroughBasis(translation));
}

Matrix44& Matrix44::Transpose() {
    for (uint32 row = 1; row < 4; ++row) {
        for (uint32 column = 0; column < row; ++column)
            std::swap((*this)(row, column), (*this)(column, row));
    }
    return *this;
}

float Matrix44::Determinant() const {
    const Matrix44& m = *this;
    const auto tail = [&](uint32 row) { return Vector3{m(row, 1), m(row, 2), m(row, 3)}; };
    const auto ofRows = [&](uint32 a, uint32 b, uint32 c) { return Dot(tail(a), Cross(tail(b), tail(c))); };
    // Expands along column 0 with alternating signs.
    return m(0, 0) * ofRows(1, 2, 3) - m(1, 0) * ofRows(0, 2, 3) + m(2, 0) * ofRows(0, 1, 3) -
           m(3, 0) * ofRows(0, 1, 2);
}

Quaternion Matrix44::GetRotation() const {
    constexpr float kLeastScale = 1e-6f;
    const Vector3 scale = GetScale();
    if (scale.x <= kLeastScale || scale.y <= kLeastScale || scale.z <= kLeastScale)
        return Quaternion::Identity;

    const Vector3 n[] = {GetRow(0) / scale.x, GetRow(1) / scale.y, GetRow(2) / scale.z};
    const float trace = n[0].x + n[1].y + n[2].z;
    if (trace > 0) {
        // For a rotation the trace is 4 * w * w - 1, so f is 1 / (4 * w) and w is 0.25 / f. The
        // identity has trace 3, which gives f = 0.25 and w = 1.
        const float f = 0.5f * FastInverseRoot(trace + 1);
        return Detail::ToUnitRotation(
            {(n[1].z - n[2].y) * f, (n[2].x - n[0].z) * f, (n[0].y - n[1].x) * f, 0.25f / f});
    }

    // Here w is too small to divide by, so the greatest of the other components takes its part.
    const uint32 i = GreatestAxis({n[0].x, n[1].y, n[2].z});
    const uint32 j = kNextAxis[i];
    const uint32 k = kNextAxis[j];
    // The same with q[i] in the place of w. A half turn about X has the diagonal (1, -1, -1),
    // which gives f = 0.25, x = 1 and w = 0.
    const float f = 0.5f * FastInverseRoot(n[i][i] - n[j][j] - n[k][k] + 1);
    Quaternion q;
    q[i] = 0.25f / f;
    q[j] = (n[j][i] + n[i][j]) * f;
    q[k] = (n[k][i] + n[i][k]) * f;
    q.w = (n[j][k] - n[k][j]) * f;
    return Detail::ToUnitRotation(q);
}

float Matrix44::GetHeadingDegrees() const {
    constexpr float kDegreesPerRadian = 57.295776f;
    const Vector3 forward = GetRow(2);
    const float degrees = FastAcos(forward.z) * kDegreesPerRadian;
    // The arc cosine covers only half a turn, and the sign of x tells the halves apart: a forward
    // of (-1, 0, 0) gives about 270. The test for 0 keeps 360 out of the results.
    return forward.x < 0 && degrees > 0 ? 360 - degrees : degrees;
}

int Matrix44::Decompose(Vector3& scale, Quaternion& rotation, Vector3& translation, const Matrix44* m) {
    if (!m)
        return 1;
    scale = m->GetScale();
    rotation = m->GetRotation();
    translation = m->GetTranslation();
    return 0;
}

Vector3* Matrix44::TransformPointsProjective(Vector3* out, uint_size outStride, const Vector3* in,
                                             uint_size inStride, const Matrix44& m, uint_size count) {
    if (outStride == 0)
        return out;
    for (std::size_t i = 0; i < count; ++i) {
        Vector3 point;
        // Copies bytes, so points may sit at any alignment inside larger records, and `out` may be
        // `in` when the strides match.
        std::memcpy(&point, reinterpret_cast<const std::byte*>(in) + i * inStride, sizeof point);
        TransformPointProjective(point, point, m);
        std::memcpy(reinterpret_cast<std::byte*>(out) + i * outStride, &point, sizeof point);
    }
    return out;
}

Vector3& Matrix44::InverseTransformDirection(Vector3& out, const Matrix44& m, const Vector3& v) {
    const Matrix44 frame = Matrix44(m).NormalizeBasis();
    // Dot products with the unit rows multiply by the transposed basis.
    return out = {Dot(frame.GetRow(0), v), Dot(frame.GetRow(1), v), Dot(frame.GetRow(2), v)};
}

} // namespace Zorv
