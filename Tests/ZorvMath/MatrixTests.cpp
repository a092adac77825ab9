/*
 * Compares matrices and transforms with glm in double precision on random input, and with
 * hand-made numbers for layout, thresholds and null arguments. Vectors are rows here and the
 * translation is the last row, while glm works with columns. The sixteen numbers still lie in the
 * same order in memory, so conversion needs no transpose, but products appear in reverse. Several
 * calls name one object as both input and output, which proves that no operand is overwritten
 * before it has been read.
 */
#include "Reference.h"
#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Transforms/Matrix33.h"
#include "ZorvMath/Transforms/Transform.h"

namespace Zorv {
namespace {

using namespace Testing;

// Each element equals its own index, so a misplaced one is recognised by its value. The rows are
// evenly spaced, which also makes the matrix singular.
constexpr Matrix44 kCounting = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Static initialisers may use the constants, since the compiler already knows them.
static_assert(Matrix44::Identity == Matrix44(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
static_assert(Matrix44::IdentityZBack(3, 2) == -1 && Matrix44::IdentityZBack(3, 3) == 0);
static_assert(Matrix44::Zero[15] == 0 && Matrix44::Ones[7] == 1 && Matrix33::Identity(2, 2) == 1);
static_assert(Transform::Identity == Transform{{0, 0, 0}, {1, 1, 1}, {0, 0, 0, 1}});
static_assert(Transform::UnitScale == Transform{{}, {1, 1, 1}, {}} && Transform::Zero == Transform{});

/// `m` with the upper left 3x3 part of `basis`.
Matrix44 WithBasis(Matrix44 m, const glm::dmat4& basis) {
    // A column of the glm matrix is a row here. The translation and the last column of `m` stay as
    // they were.
    for (int row = 0; row < 3; ++row)
        m.SetRow(row, FromGlm(glm::dvec3(basis[row])));
    return m;
}

glm::dmat4 BasisOf(const Matrix44& m) {
    // Going through a 3x3 matrix drops the translation and the last column, and widening it again
    // fills them from the identity.
    return glm::dmat3(ToGlm(m));
}

TEST(Matrices, LayoutAndElementAccess) {
    for (uint32 i = 0; i < 16; ++i) {
        EXPECT_EQ(kCounting[i], i);
        EXPECT_EQ(kCounting.Data()[i], i);
        EXPECT_EQ(kCounting.Data(i / 4)[i % 4], i);
        EXPECT_EQ(*kCounting.Data(i / 4, i % 4), i);

        Matrix44 changed;
        EXPECT_TRUE(kCounting.CopyTo(changed));
        changed.SetElement(i, kCounting[i] + 0.5f);
        EXPECT_NE(changed, kCounting);
        // The tolerance is inclusive: a difference of 0.5 passes at 0.5 and fails at 0.4. A NaN
        // element, set below, makes a matrix unequal even to itself under both comparisons.
        EXPECT_TRUE(changed.Equals(kCounting, 0.5f));
        EXPECT_FALSE(changed.Equals(kCounting, 0.4f));
        changed[i] = kNaN;
        EXPECT_NE(changed, changed);
        EXPECT_FALSE(changed.Equals(changed, 1));
    }

    Matrix44 m;
    EXPECT_TRUE(Same(m.Set(Matrix44::ColumnOrder{}, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15),
                     kCounting));
    EXPECT_TRUE(Same(m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9), {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}));
    // A row vector p times this matrix is the cross product of p and {1, 2, 3}: the X axis gives
    // the first row, (0, -3, 2). Unlike the nine-number form above, this one leaves 0 in the last
    // corner.
    EXPECT_TRUE(Same(m.Set(Matrix44::CrossProduct{}, Vector3{1, 2, 3}),
                     {0, -3, 2, 0, 3, 0, -1, 0, -2, 1, 0, 0, 0, 0, 0, 0}));
    Vector3 v;
    EXPECT_TRUE(Same(Matrix44::GetRow(v, kCounting, 1), {4, 5, 6}));
    EXPECT_TRUE(Same(kCounting.GetTranslation(v), {12, 13, 14}));
    (m = kCounting).SetTranslation(1, 2, 3).Translate({10, 20, 30}).TranslateBack({1, 1, 1});
    // The three calls add up: 1 + 10 - 1 = 10, 2 + 20 - 1 = 21 and 3 + 30 - 1 = 32.
    EXPECT_TRUE(Same(m, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10, 21, 32, 15}));
    // Division by zero leaves the matrix unchanged instead of filling it with infinities.
    EXPECT_TRUE(Same((m = kCounting) /= 0, kCounting));
}

TEST(Matrices, GeneralArithmeticMatchesTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Matrix44 a = samples.Any<Matrix44>(), b = samples.Any<Matrix44>();
        const glm::dmat4 exactA = ToGlm(a), exactB = ToGlm(b);
        Matrix44 m;
        ASSERT_TRUE(Near((m = a) += b, FromGlm(exactA + exactB)));
        ASSERT_TRUE(Near((m = a) -= b, FromGlm(exactA - exactB)));
        ASSERT_TRUE(Near((m = a) *= 3, FromGlm(exactA * 3.0)));
        ASSERT_TRUE(Near((m = a) /= 3, FromGlm(exactA / 3.0)));
        // a * b applies a first and then b, which glm writes from right to left.
        ASSERT_TRUE(Near(a * b, FromGlm(exactB * exactA)));
        ASSERT_TRUE(Same((m = a) *= b, a * b));
        // Here the output is also the right operand, and in the squaring below one object is both
        // operands and the result.
        ASSERT_TRUE(Same(Matrix44::Multiply(m, a, m = b), a * b));
        m = a;
        ASSERT_TRUE(Same(m *= m, a * a));
        ASSERT_TRUE(Same(a.Transpose(m), FromGlm(glm::transpose(exactA))));

        const double determinant = glm::determinant(exactA);
        ASSERT_NEAR(a.Determinant(), determinant, 1e-5);
        ASSERT_NEAR(a.Determinant3x3(), glm::determinant(BasisOf(a)), 1e-5);
        // Near a determinant of zero the inverse grows without limit and magnifies rounding
        // errors, so such matrices are passed over.
        if (std::abs(determinant) > 0.1) {
            ASSERT_TRUE(Near(a.GetInverse(), FromGlm(glm::inverse(exactA)), 1e-4f));
            ASSERT_TRUE(Same((m = a).Inverse(), a.GetInverse()));
        }
    }
}

TEST(Matrices, InverseGivesZeroBelowItsThreshold) {
    EXPECT_TRUE(Same(kCounting.GetInverse(), Matrix44::Zero));
    // The determinant decides by its size and not its sign: 1e-5 gives zero, while -2e-5 is still
    // inverted, to 1 / -2e-5 = -5e4. A NaN determinant counts as too small.
    EXPECT_TRUE(Same(Matrix44::ScaleMatrix(1, 1e-5f, 1).GetInverse(), Matrix44::Zero));
    EXPECT_TRUE(Same(Matrix44::ScaleMatrix(1, kNaN, 1).GetInverse(), Matrix44::Zero));
    EXPECT_TRUE(
        Near(Matrix44::ScaleMatrix(1, -2e-5f, 1).GetInverse(), Matrix44::ScaleMatrix(1, -5e4f, 1), 0.01f));
}

TEST(Matrices, BasisOperationsLeaveTheRestAlone) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Matrix44 a = samples.Any<Matrix44>(), b = samples.Any<Matrix44>();
        const Quaternion q = samples.Rotation();
        const Vector3 v = samples.Point(-kPi, kPi);
        const glm::dmat4 basis = BasisOf(a), rotation = glm::mat4_cast(ToGlm(q)),
                         back = glm::inverse(rotation);
        const glm::dmat4 euler = glm::mat4_cast(Turn(2, v.z) * Turn(1, v.y) * Turn(0, v.x));
        Matrix44 m;
        // The side of the product matters. Where `basis` stands on the left, the new factor acts
        // before the old basis, as in Multiply3x3, PreRotateByConjugate and RotateXYZ;
        // RotateByQuaternion acts after it.
        ASSERT_TRUE(Near((m = a).Multiply3x3(b), WithBasis(a, basis * BasisOf(b))));
        ASSERT_TRUE(Near((m = a).Multiply3x3(m), WithBasis(a, basis * basis)));
        ASSERT_TRUE(Near((m = a).RotateByQuaternion(q), WithBasis(a, rotation * basis)));
        // The factor 3 must cancel out, so the quaternion need not have unit length. A zero
        // quaternion, which has no direction to recover, changes nothing.
        ASSERT_TRUE(Near((m = a).PreRotateByConjugate(q * 3), WithBasis(a, basis * back)));
        ASSERT_TRUE(Same((m = a).PreRotateByConjugate(Quaternion::Zero), a));
        ASSERT_TRUE(Near((m = a).ScaleBasis(v), WithBasis(a, glm::scale(basis, ToGlm(v)))));
        ASSERT_TRUE(Near((m = a).RotateXYZ(v.x, v.y, v.z), WithBasis(a, basis * euler)));
        // The new translation is the image of v under the old matrix, so v is measured along the
        // matrix's own axes.
        ASSERT_TRUE(Near((m = a).TranslateLocal(v), Matrix44(a).SetTranslation(Apply(ToGlm(a), v))));
        // These two return a bare 3x3 part: the translation and the last column come from the
        // identity, not from a.
        ASSERT_TRUE(Near(a.MultiplyConjugateRotation(q), FromGlm(back * basis)));
        ASSERT_TRUE(Near(Matrix44::ConjugateRotationMultiply(q, a), FromGlm(basis * back)));

        // Scale and shear are removed, and a reflection is negated as a whole.
        const glm::dmat4 shear = glm::dmat3(2, 0, 0, v.x, 3, 0, v.y, v.z, 1);
        // In `shear` the first row is only scaled, the second leans on the first, and the third on
        // both. Straightening the rows in that order therefore gives back exactly the rotation.
        ASSERT_TRUE(Near(WithBasis(a, rotation * shear).GetOrthonormalized(), WithBasis(a, rotation)));
        ASSERT_TRUE(Near(WithBasis(a, -rotation * shear).GetOrthonormalized(), WithBasis(a, rotation)));
    }

    // The estimate is not exact even for a length of 1, which is why such rows are skipped.
    EXPECT_TRUE(Near(Matrix44::ScaleMatrix(1, 0, 2).NormalizeBasis(), Matrix44::ScaleMatrix(1, 0, 0.99831f)));
}

TEST(Matrices, PointsAndVectorsMatchTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        Matrix44 m = samples.Any<Matrix44>();
        // A large last element helps to keep the w that the projective form divides by away from
        // zero.
        m(3, 3) = 8;
        const Vector3 p = samples.Point();
        Vector3 out = p;
        // This form reads its point from `out` itself, which is why `out` starts as p.
        ASSERT_TRUE(Near(Matrix44::TransformPoint(out, m), Apply(ToGlm(m), p)));
        ASSERT_TRUE(Near(Matrix44::TransformPoint(out, m, p), Apply(ToGlm(m), p)));
        ASSERT_TRUE(Near(Matrix44::TransformDirection(out, m, p), Apply(ToGlm(m), p, 0)));
        ASSERT_TRUE(Near(Matrix44::TransformDirection(out, p, m), Apply(ToGlm(m), p, 0)));
        const glm::dvec4 projected = ToGlm(m) * glm::dvec4(ToGlm(p), 1);
        ASSERT_TRUE(Near(Matrix44::TransformPointProjective(out, p, m),
                         FromGlm(glm::dvec3(projected) / projected.w)));

        Vector4 v = samples.Any<Vector4>();
        // Worked out before the call, because v is both input and output there. The type is the
        // float vector, so that its bits can be read as a Vector4.
        const glm::vec4 expected = ToGlm(m) * glm::dvec4(v.x, v.y, v.z, v.w);
        ASSERT_TRUE(Near(Matrix44::TransformVector4(v, m, v), std::bit_cast<Vector4>(expected)));
    }
}

TEST(Matrices, ArraysOfPointsFollowTheirStrides) {
    const Vector3 in[] = {{1, 2, 3}, {}, {4, 5, 6}};
    std::array<Vector3, 5> out{};
    Matrix44 halve;
    halve(3, 3) = 2;
    // A count of zero writes nothing, and neither does an output stride of zero with two points to
    // do.
    Matrix44::TransformPointsProjective(out.data(), 12, in, 12, halve, 0);
    Matrix44::TransformPointsProjective(out.data(), 0, in, 12, halve, 2);
    EXPECT_TRUE(Same(out, {}));
    // Strides are in bytes and a point takes 12. Reading every second input and writing every
    // third output puts in[0] into out[1] and in[2] into out[4], each halved by the w of 2.
    EXPECT_EQ(Matrix44::TransformPointsProjective(&out[1], 36, in, 24, halve, 2), &out[1]);
    EXPECT_TRUE(Same(out, {{{}, {0.5f, 1, 1.5f}, {}, {}, {2, 2.5f, 3}}}));
}

TEST(Matrices, PlacementsComeApartAndInvert) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        // The scales are all positive, since the signs of a reflection could not be told apart
        // from a rotation afterwards.
        const Transform parts = {samples.Point(-1, 1), samples.Point(0.2f, 4), samples.Rotation()};
        const Matrix44 m = FromGlm(Placement(parts.scale, parts.rotation, parts.translation));
        Transform found;
        ASSERT_EQ(Matrix44::Decompose(found.scale, found.rotation, found.translation, &m), 0);
        ASSERT_TRUE(Near(found.scale, parts.scale));
        ASSERT_TRUE(Same(found.translation, parts.translation));
        // A quaternion and its negative describe the same rotation, so comparing the components
        // could reject a right answer.
        ASSERT_TRUE(SameRotation(found.rotation, parts.rotation, 2e-3f));
        ASSERT_NEAR(found.rotation.Length(), 1, 1e-6);
        Quaternion q;
        ASSERT_TRUE(Same(Quaternion::FromMatrix(q, m), found.rotation));

        // The rigid operations drop the scale.
        const glm::dmat4 back = glm::inverse(Placement(Vector3::One, parts.rotation, parts.translation));
        const Vector3 p = samples.Point(-1, 1);
        Vector3 v;
        Matrix44 other = samples.Any<Matrix44>();
        // This must come before GetRelative, which writes its result over `other`.
        const Matrix44 relative = FromGlm(back * ToGlm(other));
        ASSERT_TRUE(Near(m.GetInverseRigid(), FromGlm(back), 3e-3f));
        ASSERT_TRUE(Near(Matrix44::GetRelative(other, other, m), relative, 6e-3f));
        ASSERT_TRUE(Near(Matrix44::InverseTransformPoint(v, m, p), Apply(back, p), 6e-3f));
        ASSERT_TRUE(Near(Matrix44::InverseTransformDirection(v, m, p), Apply(back, p, 0), 3e-3f));
    }
    const Matrix44 notAffine = {0, 1, 0, 5, -1, 0, 0, 6, 0, 0, 1, 7, 1, 2, 3, 8};
    // The 3x3 part is transposed, and the translation (1, 2, 3) turned back and negated is (-2, 1,
    // -3). The old last column (5, 6, 7, 8) is then added to the last row: -2 + 5 = 3, 1 + 6 = 7,
    // -3 + 7 = 4, 0 + 8 = 8.
    EXPECT_TRUE(Same(notAffine.GetInverseRigid(), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 3, 7, 4, 8}));
}

TEST(Matrices, AnglesOfSpecialMatrices) {
    EXPECT_TRUE(Near(Matrix44::ScaleMatrix(2, 2, 2).GetRotation(), Quaternion::Identity));
    EXPECT_TRUE(Same(Matrix44::ScaleMatrix(-1, 0, -1).GetRotation(), Quaternion::Identity));
    // For a half turn w is 0, so the axis cannot be found by dividing by it. Each of the three
    // axes has to be the largest component once.
    EXPECT_TRUE(Near(Matrix44::ScaleMatrix(1, -1, -1).GetRotation(), {1, 0, 0, 0}));
    EXPECT_TRUE(Near(Matrix44::ScaleMatrix(-1, 1, -1).GetRotation(), {0, 1, 0, 0}));
    EXPECT_TRUE(Near(Matrix44::ScaleMatrix(-1, -1, 1).GetRotation(), {0, 0, 1, 0}));

    Vector3 angles;
    // This turns about X first, then Z, then Y, which is not the X, Y, Z order of RotationEuler.
    // The angles still come back sorted by axis.
    Matrix44 m = FromGlm(glm::mat4_cast(Turn(1, -0.5) * Turn(2, 0.25) * Turn(0, 1)));
    EXPECT_TRUE(Near(Matrix44::GetEulerAngles(angles, m), {1, -0.5f, 0.25f}, 5e-3f));
    for (const float degrees : {0.0f, 30.0f, 90.0f, 179.0f, 270.0f, 359.0f})
        EXPECT_NEAR(Matrix44::RotationY(m, degrees / 180 * kPi).GetHeadingDegrees(), degrees, 5e-3);
    // A tiny negative angle gives a heading of 0, not one just below 360.
    EXPECT_EQ(Matrix44::RotationY(m, -1e-5f).GetHeadingDegrees(), 0);

    Transform untouched = Transform::UnitScale;
    // A null matrix is reported as 1, where success is 0, and the three outputs keep their values.
    EXPECT_EQ(Matrix44::Decompose(untouched.scale, untouched.rotation, untouched.translation, nullptr), 1);
    Transform::FromMatrix(untouched, nullptr);
    EXPECT_TRUE(Same(untouched, Transform::UnitScale));
}

TEST(Matrices, RotationBuildersMatchTheReference) {
    const auto matrixOf = [](const glm::dquat& q) { return FromGlm(glm::mat4_cast(q)); };
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const auto [x, y, z] = samples.Point(-20, 20);
        const Vector3 axis = samples.Direction();
        const Quaternion q = samples.Rotation();
        // The old contents are not zero, so a builder that skips an element is caught.
        Matrix44 m = kCounting;
        ASSERT_TRUE(Near(Matrix44::RotationX(m, x), matrixOf(Turn(0, x))));
        ASSERT_TRUE(Near(Matrix44::RotationY(m, y), matrixOf(Turn(1, y))));
        ASSERT_TRUE(Near(Matrix44::RotationZ(m, z), matrixOf(Turn(2, z))));
        ASSERT_TRUE(
            Near(Matrix44::RotationEuler(m, x, y, z), matrixOf(Turn(2, z) * Turn(1, y) * Turn(0, x))));
        // The arguments are yaw, pitch and roll, but the roll about Z acts first, then the pitch
        // about X and the yaw about Y last.
        ASSERT_TRUE(
            Near(Matrix44::RotationYawPitchRoll(m, y, x, z), matrixOf(Turn(1, y) * Turn(0, x) * Turn(2, z))));
        ASSERT_TRUE(
            Near(Matrix44::RotationAxisAngle(m, axis, x), matrixOf(glm::angleAxis(double{x}, ToGlm(axis)))));
        ASSERT_TRUE(Near(Matrix44(q), matrixOf(ToGlm(q))));
        // Here too a length of 3 must make no difference.
        ASSERT_TRUE(Matrix44::FromQuaternion(q * 3, m));
        ASSERT_TRUE(Near(m, Matrix44(q)));

        // Rounding before halving gives steps of half a degree, beyond a full turn in both
        // directions: 1.23 becomes 49.2, then 49, then 24.5 degrees.
        const Vector3 degrees = Vector3{std::round(x * 40), std::round(y * 40), std::round(z * 40)} / 2;
        const glm::dvec3 radians = glm::radians(ToGlm(degrees));
        const glm::mat3 expected =
            glm::mat3_cast(Turn(2, radians.z) * Turn(1, radians.y) * Turn(0, radians.x));
        Matrix33 small;
        ASSERT_TRUE(Near(Matrix33::RotationEulerDegrees(small, degrees), std::bit_cast<Matrix33>(expected)));
    }
}

TEST(Matrices, FramesAndProjectionsMatchTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Vector3 eye = samples.Point(), target = samples.Point(), up = samples.Point();
        Matrix44 m = kCounting;
        ASSERT_TRUE(Near(Matrix44::LookAt(m, eye, target, up),
                         FromGlm(glm::lookAtLH(ToGlm(eye), ToGlm(target), ToGlm(up))), 1e-4f));
        ASSERT_TRUE(Near(Matrix44::LookAtRightHanded(m, eye, target, up),
                         FromGlm(glm::lookAtRH(ToGlm(eye), ToGlm(target), ToGlm(up))), 1e-4f));

        // The three random numbers serve twice: as sizes here, and below as field of view and
        // aspect ratio. The far plane starts at 3, so it stays behind a near plane of at most 2.
        const auto [width, height, nearZ] = samples.Point(0.5f, 2);
        const float farZ = samples.Between(3, 100);
        ASSERT_TRUE(Near(
            Matrix44::Orthographic(m, width, height, nearZ, farZ),
            FromGlm(glm::orthoLH_ZO<double>(-width / 2, width / 2, -height / 2, height / 2, nearZ, farZ))));
        ASSERT_TRUE(Near(Matrix44::Perspective(m, height, width, nearZ, farZ),
                         FromGlm(glm::perspectiveLH_ZO<double>(height, width, nearZ, farZ))));

        // In the frame's own space the plane is y = 0, and the first point lies above the X axis.
        const glm::dmat4 frame = Placement(Vector3::One, samples.Rotation(), eye);
        // The height 5 of the first point must drop out: its foot (2, 0, 0) fixes the X axis, and
        // the other two points lie in the plane.
        Matrix44::FromPlanePoints(m, eye, Apply(frame, {2, 5, 0}), Apply(frame, {1, 0, 2}),
                                  Apply(frame, {3, 0, -1}));
        ASSERT_TRUE(Near(m, FromGlm(frame)));
    }
}

TEST(Transforms, AgreeWithTheirMatrices) {
    const auto exactOf = [](const Transform& t) { return Placement(t.scale, t.rotation, t.translation); };
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Transform a = {samples.Point(), samples.Point(0.5f, 2), samples.Rotation()};
        const Transform uniform = {samples.Point(), Vector3::One * samples.Between(0.5f, 2),
                                   samples.Rotation()};
        const Vector3 p = samples.Point();
        Vector3 v;
        ASSERT_TRUE(Near(Transform::TransformPoint(v, p, a), Apply(exactOf(a), p)));
        ASSERT_TRUE(Near(Transform::TransformVector(v, p, a), Apply(exactOf(a), p, 0)));
        // The scale is undone first here too, so only a uniform one gives the true inverse.
        ASSERT_TRUE(Near(Transform::InverseTransformVector(v, p, a),
                         FromGlm(ToGlm(p / a.scale) * ToGlm(a.rotation))));

        Matrix44 m = kCounting;
        std::array<float, 12> rows;
        Transform::ToMatrix3x4(rows, a);
        ASSERT_TRUE(Near(Transform::ToMatrix(m, a), FromGlm(exactOf(a))));
        // Three rows of four, with the translation at the end of each row instead of in a row of
        // its own.
        ASSERT_TRUE(Near(rows, std::bit_cast<decltype(rows)>(glm::mat3x4(glm::transpose(exactOf(a))))));
        Transform out;
        Transform::FromMatrix(out, &m);
        ASSERT_TRUE(Near(out.ToMatrix(m), FromGlm(exactOf(a)), 0.02f));

        // Only a uniform scale is used, because the inverse of an uneven one generally needs
        // shear, which a Transform cannot hold.
        ASSERT_TRUE(Near((out = uniform).Invert().ToMatrix(m), FromGlm(glm::inverse(exactOf(uniform)))));
        const Matrix44 both = FromGlm(exactOf(uniform) * exactOf(a));
        // The first argument acts first. Here it shares its object with the output, and in the
        // next check the second argument does.
        ASSERT_TRUE(Near(Transform::Compose(out = a, uniform, out, true).ToMatrix(m), both));
        ASSERT_TRUE(Near(Transform::Compose(a, out = uniform, out, true).ToMatrix(m), both));
        const Transform composed = out;
        out.scale = p;
        // With false the output keeps the scale it had, here p, while translation and rotation
        // come out as before.
        ASSERT_TRUE(
            Same(Transform::Compose(a, uniform, out, false), {composed.translation, p, composed.rotation}));
        // Unlike Compose, Combine simply adds the translations without scaling or turning either,
        // and the second rotation acts before the first.
        ASSERT_TRUE(Near(Transform::Combine(out = a, uniform, out),
                         {a.translation + uniform.translation, composed.scale,
                          FromGlm(ToGlm(a.rotation) * ToGlm(uniform.rotation))}));
    }
}

} // namespace
} // namespace Zorv
