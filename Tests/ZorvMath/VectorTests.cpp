/*
 * Compares the vector types with GLM in double precision on seeded random inputs, and with
 * hand-worked values where the behaviour at an edge matters. Random rounds cover lengths,
 * distances, angles and rotations, each with a tolerance that fits the exact or the fast variant.
 * The fixed cases cover division by zero, tiny and zero vectors, signed zeros and the choice of a
 * perpendicular.
 */
#include "Reference.h"
#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Vectors/Vector2.h"

namespace Zorv {
namespace {

using namespace Testing;

TEST(Vectors, Vector2Arithmetic) {
    const Vector2 v = {6, -8};
    const Vector2 w = {2, 4};
    // Dividing by a scalar zero gives zero, whereas the in-place form leaves the vector as it was.
    // Dividing by a vector works per component and follows the float rules, so it yields
    // infinities.
    const std::pair<Vector2, Vector2> cases[] = {
        {v + w, {8, -4}},         {v - w, {4, -12}},        {v * w, {12, -32}},
        {v / w, {3, -2}},         {v + 2, {8, -6}},         {v - 2, {4, -10}},
        {v * 2, {12, -16}},       {2 * v, {12, -16}},       {v / 2, {3, -4}},
        {Vector2(v) += w, v + w}, {Vector2(v) -= w, v - w}, {Vector2(v) += 2, v + 2},
        {Vector2(v) -= 2, v - 2}, {Vector2(v) *= 2, v * 2}, {Vector2(v) /= 2, v / 2},
        {v / 0, {0, 0}},          {Vector2(v) /= 0, v},     {v / Vector2{}, {kInfinity, -kInfinity}},
        {{v[1], v[0]}, {-8, 6}},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_TRUE(Same(actual, expected));
    EXPECT_FLOAT_EQ(v.Length(), 10);
    // Negation must flip the sign bit; computing 0 - x would give a positive zero.
    EXPECT_TRUE(std::signbit((-Vector2{}).x));
    EXPECT_TRUE(v.IsFinite());
    EXPECT_FALSE((Vector2{0, kInfinity}).IsFinite());
    EXPECT_NE((Vector2{0, kNaN}), (Vector2{0, kNaN}));
}

TEST(Vectors, LengthsAndAnglesMatchTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Vector3 a = samples.Point(), b = samples.Point();
        const double length = glm::length(ToGlm(a));
        const Vector3 unit = FromGlm(ToGlm(a) / length);
        Vector3 out = a;
        float reported = 0;
        out.Normalize(reported);
        ASSERT_TRUE(Near(out, unit));
        ASSERT_NEAR(reported, length, 1e-5);
        (out = a).NormalizeFast(reported);
        // The looser bound leaves room for a fast inverse root, whose relative error reaches
        // 1.76e-3 in the scalar tests.
        ASSERT_TRUE(Near(out, unit, 1.8e-3f));
        ASSERT_NEAR(reported / length, 1, 1.8e-3);
        (out = a).NormalizeInPlace();
        ASSERT_TRUE(Near(out, unit));
        (out = a).SetLength(3);
        ASSERT_TRUE(Near(out, unit * 3));
        ASSERT_TRUE(Near(Vector3::Combine(out, a, 2, b, -3), FromGlm(ToGlm(a) * 2.0 - ToGlm(b) * 3.0)));

        const double distance = glm::distance(ToGlm(a), ToGlm(b));
        const double distanceXZ = std::hypot(a.x - b.x, a.z - b.z);
        ASSERT_NEAR(Vector3::Distance(a, b), distance, 1e-5);
        ASSERT_NEAR(Vector3::DistanceSquared(a, b), distance * distance, 1e-5);
        ASSERT_NEAR(Vector3::DistanceXZ(a, b), distanceXZ, 1e-5);
        // Allows a ratio from 0.999 to 1.061: the approximation may overstate the distance by
        // about 6 percent but hardly understates it.
        ASSERT_NEAR(Vector3::DistanceXZApprox(a, b) / distanceXZ, 1.03, 0.031);
        const float r = samples.Between(0, 4);
        // Beyond is strict and within includes equality, so for any radius exactly one of the two
        // holds.
        ASSERT_EQ(Vector3::IsBeyondDistance(a, b, r), distance > r);
        ASSERT_EQ(Vector3::IsWithinDistance(a, b, r), distance <= r);
        ASSERT_EQ(Vector3::IsBeyondDistanceXZ(a, b, r), distanceXZ > r);
        ASSERT_EQ(Vector3::IsWithinDistanceXZ(a, b, r), distanceXZ <= r);

        const double cosine = glm::dot(ToGlm(unit), glm::normalize(ToGlm(b)));
        ASSERT_NEAR(Vector3::AngleBetween(a, b), std::acos(cosine), 1e-4);
        ASSERT_NEAR(Vector3::AngleBetweenFast(a, b), std::acos(cosine), 0.06);
        // The tolerance is subtracted from 1 to give the least cosine, here 0.75. IsParallel takes
        // the magnitude, so opposite vectors pass as well.
        ASSERT_EQ(Vector3::IsSameDirection(a, b, 0.25f), cosine >= 0.75);
        ASSERT_EQ(Vector3::IsParallel(a, b, 0.25f), std::abs(cosine) >= 0.75);
    }
    EXPECT_FLOAT_EQ((Vector4{1, -2, 2, 4}).Length(), 5);
    EXPECT_FLOAT_EQ((Vector4{1, -2, 2, 4}).InverseLength(), 0.2f);
}

TEST(Vectors, TinyAndDegenerateVectors) {
    const Vector3 tiny = {1e-5f, 0, 0};
    Vector3 out = tiny;
    float length = 0;
    // GetNormalized returns so short a vector unchanged, while Normalize still brings it to unit
    // length.
    EXPECT_TRUE(Same(tiny.GetNormalized(), tiny));
    out.Normalize(length);
    EXPECT_TRUE(Near(out, {1, 0, 0}));
    // A negative length is ignored.
    out.SetLength(-2);
    EXPECT_TRUE(Near(out, {1, 0, 0}));
    Vector3::GetNormalizedAndLength(out, Vector3::Zero, length);
    EXPECT_EQ(length, 0);
    // Zero has no direction to scale, so it has to come through both calls as zero and not as NaN.
    out.SetLength(2);
    out.NormalizeFast(length);
    EXPECT_TRUE(Same(out, Vector3::Zero));
    EXPECT_EQ(Vector4().Length(), 0);
    EXPECT_TRUE(std::isnan(Vector4().InverseLength()));

    // Exact comparisons: rounding must not push the cosine past 1 or -1, where the arc cosine is
    // undefined.
    EXPECT_EQ(Vector3::AngleBetween({0, 2, 0}, {0, 4, 0}), 0);
    EXPECT_EQ(Vector3::AngleBetween({0, 2, 0}, {0, -4, 0}), kPi);
    // With a tolerance of 1 any cosine would do, so only a separate rule for zero vectors can
    // refuse this pair.
    EXPECT_FALSE(Vector3::IsParallel(Vector3::Zero, Vector3::One, 1));
    // A y below 3.2e-5 does not count: the length in XZ decides alone.
    const std::tuple<Vector3, float, bool> lengths[] = {
        {{3, 0, 4}, 5, false}, {{1e-5f, 1e-5f, 0}, 1e-5f, false}, {{0, 4e-5f, 4e-5f}, 4e-5f, true}};
    // {1e-5, 1e-5, 0} is really 1.41e-5 long, but without its y it only equals the limit, and
    // equal is not longer.
    for (const auto& [v, r, longer] : lengths) {
        EXPECT_EQ(v.IsLongerThan(r), longer) << r;
        EXPECT_EQ(v.IsWithinLength(r), !longer) << r;
    }

    EXPECT_TRUE(Vector3::Max.IsFinite());
    EXPECT_FALSE(Vector3::One.HasZeroComponent());
    for (uint32 axis = 0; axis < 3; ++axis) {
        (out = Vector3::One)[axis] = 0;
        EXPECT_TRUE(out.HasZeroComponent());
        // The components differ by exactly 1, so a tolerance of 1 is inclusive.
        EXPECT_TRUE(Vector3::NearlyEquals(out, Vector3::One, 1));
        EXPECT_FALSE(Vector3::NearlyEquals(out, Vector3::One, 0.9f));
        out[axis] = kNaN;
        EXPECT_FALSE(out.IsFinite());
    }
}

// The result swaps two components, negates one and zeroes the third: {1, 1, 1} gives {y, -x, 0},
// and {0, 0, 2} gives {-z, 0, x}.
TEST(Vectors, OnlyZeroHasNoPerpendicular) {
    EXPECT_TRUE(Same((Vector3{1, 1, 1}).GetPerpendicular(), {1, -1, 0}));
    EXPECT_TRUE(Same((Vector3{0, 0, 2}).GetPerpendicular(), {-2, 0, 0}));
    // The signed value chooses the axis, and the magnitude only where that fails.
    EXPECT_TRUE(Same((Vector3{-5, 1, 0}).GetPerpendicular(), {0, 0, -1}));
    EXPECT_TRUE(Same((Vector3{-5, 0, 0}).GetPerpendicular(), {0, 5, 0}));

    Samples samples;
    // Only 125 different vectors are possible, so zeros and ties come up often, and the products
    // of small integers are exact, which allows comparing the dot product with 0.
    const auto small = [&] { return static_cast<float>(samples.Integer(-2, 2)); };
    for (int round = 0; round < kRounds; ++round) {
        const Vector3 v = {small(), small(), small()};
        ASSERT_EQ(Dot(v, v.GetPerpendicular()), 0);
        ASSERT_EQ(v.GetPerpendicular() == Vector3::Zero, v == Vector3::Zero);
    }
}

TEST(Vectors, RotationsMatchTheReference) {
    // The letters give the order in which the axes are applied, first letter first. Values outside
    // 0 to 5 have no letters and must leave the vector unchanged.
    const std::pair<EulerOrder, std::string_view> orders[] = {
        {EulerOrder{0}, "XYZ"}, {EulerOrder{1}, "XZY"}, {EulerOrder{2}, "YXZ"}, {EulerOrder{3}, "YZX"},
        {EulerOrder{4}, "ZXY"}, {EulerOrder{5}, "ZYX"}, {EulerOrder{6}, ""},    {EulerOrder{-1}, ""}};
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Vector3 v = samples.Point(), angles = samples.Point(-kPi, kPi), axis = samples.Direction();
        const Quaternion q = samples.Rotation();
        Vector3 out = v;
        out.RotateByQuaternion(q);
        ASSERT_TRUE(Near(out, FromGlm(ToGlm(q) * ToGlm(v))));
        out = v;
        // Source and destination are the same vector, so the input must be read completely before
        // it is overwritten.
        Vector3::RotateAroundAxis(out, out, axis, std::sin(angles.x), std::cos(angles.x));
        ASSERT_TRUE(Near(out, FromGlm(glm::angleAxis(double{angles.x}, ToGlm(axis)) * ToGlm(v))));

        // These turn clockwise.
        (out = v).RotateAboutAxis(-7, angles.z);
        // -7 names no axis and is expected to act as Z. The angle is negated because GLM turns
        // counterclockwise.
        ASSERT_TRUE(Near(out, FromGlm(Turn(2, -angles.z) * ToGlm(v))));
        for (const auto& [order, letters] : orders) {
            glm::dvec3 expected = ToGlm(v);
            // Subtracting 'X' maps the letters to 0, 1 and 2, which index both the axis and its
            // angle.
            for (const char letter : letters)
                expected = Turn(letter - 'X', -angles[letter - 'X']) * expected;
            (out = v).RotateEuler(angles.x, angles.y, angles.z, order);
            ASSERT_TRUE(Near(out, FromGlm(expected))) << letters;
        }
    }
}

} // namespace
} // namespace Zorv
