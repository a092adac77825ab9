/*
 * Compares single-precision quaternion code with double-precision glm on random input, then pins
 * degenerate and boundary cases by hand. Tolerances differ from call to call because some
 * operations are deliberately held only to a rough bound. Many calls pass the same object as input
 * and output, so reading an input after writing the result would show up as a failure. The last
 * tests fix the bit layout of the compressed form and its round trip.
 */
#include "Reference.h"
#include "ZorvMath/Scalar/Trigonometry.h"
#include "ZorvMath/Transforms/CompressedQuaternion.h"

#include <sstream>

namespace Zorv {
namespace {

using namespace Testing;

TEST(Quaternions, ArithmeticMatchesTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Quaternion unit = samples.Rotation(), other = samples.Any<Quaternion>();
        const float length = samples.Between(0.5f, 3);
        const Quaternion q = unit * length;
        // Starting from q lets the inverse below run in place. The later calls overwrite the
        // result, so their order does not matter.
        Quaternion out = q;
        float reported = 0;
        ASSERT_TRUE(Near(q * other, FromGlm(ToGlm(q) * ToGlm(other))));
        ASSERT_TRUE(Near(Quaternion::Inverse(out, out), FromGlm(glm::inverse(ToGlm(q)))));
        ASSERT_TRUE(Near(Quaternion::GetNormalized(out, q), unit));
        ASSERT_TRUE(Near(Quaternion::GetNormalizedAndLength(out, q, reported), unit));
        ASSERT_NEAR(reported, length, 1e-5);
        (out = q).SetLength(-2);
        // A negative length also flips the sign. At length 2, the tolerance of 3.6e-3 allows a
        // relative error of 1.8e-3.
        ASSERT_TRUE(Near(out, unit * -2, 3.6e-3f));

        const Vector3 axis = samples.Direction();
        // The exponential of axis * half is (axis * sin(half), cos(half)), a turn by twice that
        // angle. Keeping half at or below a quarter turn keeps w from going negative, so the
        // logarithm gives back the same vector.
        const float half = samples.Between(0.1f, kHalfPi);
        const Vector3 v = axis * half;
        const Quaternion turned = FromGlm(glm::angleAxis(2.0 * half, ToGlm(axis)));
        ASSERT_TRUE(Near(Quaternion::Exp(out, v), turned, 1e-3f));
        ASSERT_TRUE(Near(Quaternion::Log(out, turned), {v.x, v.y, v.z, 0}, 1e-3f));
        // Undoes the logarithm in place, so the tolerance covers the 1e-3 allowed to each of the
        // two steps.
        ASSERT_TRUE(Near(Quaternion::Exp(out, out), turned, 2e-3f));
    }
}

TEST(Quaternions, ConstructionsAndConversionsMatchTheReference) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const auto [x, y, z] = samples.Point(-kTwoPi, kTwoPi);
        const Vector3 axis = samples.Direction();
        Quaternion out;
        // In a product the rightmost turn acts first, so here z is applied first, then y, then x.
        ASSERT_TRUE(
            Near(Quaternion::FromEulerZYX(out, x, y, z), FromGlm(Turn(0, x) * Turn(1, y) * Turn(2, z))));
        ASSERT_TRUE(
            Near(Quaternion::FromEulerXZY(out, x, y, z), FromGlm(Turn(1, y) * Turn(2, z) * Turn(0, x))));
        // The arguments come as y, x, z, but the turns act in the order x, y, z.
        ASSERT_TRUE(
            Near(Quaternion::FromAnglesYXZ(out, y, x, z), FromGlm(Turn(2, z) * Turn(1, y) * Turn(0, x))));
        // The axis has length 3 to show that it need not be a unit vector.
        ASSERT_TRUE(Near(Quaternion::FromAxisAngle(out, axis * 3, x),
                         FromGlm(glm::angleAxis(double{x}, ToGlm(axis)))));

        Vector3 v;
        float angle = 0;
        ASSERT_TRUE(out.ToAxisAngle(v, angle));
        // The angle takes the sign of w. A turn of 4 has w = cos(2) < 0 and equals a turn of about
        // -2.28 round the same axis, so the next check compares rotations instead of components.
        ASSERT_EQ(angle < 0, out.w < 0);
        ASSERT_TRUE(SameRotation(FromGlm(glm::angleAxis(double{angle}, ToGlm(v))), out, 2e-5f));

        // Angles stay below a quarter turn, since z near it is degenerate and x beyond it does not
        // come back unchanged. Doubling the quaternion shows that its length does not matter.
        const Vector3 angles = samples.Point(-1.5f, 1.5f);
        const Quaternion q = FromGlm(Turn(1, angles.y) * Turn(2, angles.z) * Turn(0, angles.x));
        ASSERT_TRUE(Near(Quaternion::ToEuler(v, q * 2), angles, 1e-4f));

        const Vector3 target = samples.Direction();
        Quaternion::FromTo(out, axis * 2, target * 0.3f);
        ASSERT_TRUE(Near(FromGlm(glm::normalize(ToGlm(out)) * ToGlm(axis)), target, 2e-3f));
        // A shortest rotation turns about an axis perpendicular to the starting direction, so the
        // vector part must have no component along it.
        ASSERT_NEAR(Dot(Vector3{out.x, out.y, out.z}, axis), 0, 1e-5);
        ASSERT_NEAR(out.Length(), 1, 2e-3);
    }
}

TEST(Quaternions, DegenerateInputs) {
    Quaternion out = Quaternion::Identity;
    // Length zero is expected to yield the identity rather than a zero quaternion, whereas
    // normalizing or inverting zero below stays zero.
    out.SetLength(0);
    EXPECT_TRUE(Same(out, {0, 0, 0, 1}));
    EXPECT_TRUE(out.HasZeroComponent());
    EXPECT_FALSE((Quaternion{1, 1, 1, 1}).HasZeroComponent());
    EXPECT_TRUE(Same(Quaternion::GetNormalized(out, Quaternion::Zero), {0, 0, 0, 0}));
    EXPECT_TRUE(Same(Quaternion::Inverse(out, Quaternion::Zero), {0, 0, 0, 0}));
    EXPECT_TRUE(Same(Quaternion::Exp(out, Vector3::Zero), Quaternion::Identity));
    // With w at -1 the sine of the angle is zero and cannot serve as a divisor, so the vector part
    // is expected back unscaled.
    EXPECT_TRUE(Same(Quaternion::Log(out, {0.5f, 0, 0, -1}), {0.5f, 0, 0, 0}));
    // A zero axis yields NaN, so callers must supply an axis with a direction.
    EXPECT_TRUE(std::isnan(Quaternion::FromAxisAngle(out, Vector3::Zero, 1).x));

    Vector3 v;
    float angle = 1;
    // Without a usable axis the call returns false but still writes both outputs: the z axis, and
    // an angle of 0 for w = 1 or pi for w = -1.
    EXPECT_FALSE(Quaternion::Identity.ToAxisAngle(v, angle));
    EXPECT_TRUE(Same(v, {0, 0, 1}));
    EXPECT_EQ(angle, 0);
    EXPECT_FALSE((Quaternion{0, 0, 0, -1}).ToAxisAngle(v, angle));
    EXPECT_EQ(angle, kPi);
    // With z about 0.02 short of a quarter turn, x and y turn about almost the same line. The
    // conversion then reports x as 0 and gives the turn to y.
    for (const float sign : {1.0f, -1.0f})
        EXPECT_TRUE(
            Near(FromGlm(Turn(1, 0.5) * Turn(2, sign * 1.55)).ToEuler(v), {0, 0.5f, sign * kHalfPi}, 0.02f));
    // An x angle beyond a quarter turn comes back shifted by pi: 2 becomes about -1.14.
    EXPECT_TRUE(Near(FromGlm(Turn(0, 2)).ToEuler(v), {2 - kPi, 0, 0}, 1e-4f));
}

TEST(Quaternions, FromToOfParallelDirections) {
    // Opposite directions admit any perpendicular axis for the half turn, and these rows pin the
    // one chosen. In the last row the angle is atan(0.2) = 0.1974, so z is sin(0.0987) = 0.09854
    // and w is cos(0.0987) = 0.99513.
    const struct {
        Vector3 from, to;
        Quaternion expected;
    } cases[] = {
        {{1, 2, 3}, {2, 4, 6}, Quaternion::Identity},
        {{0, 0, 0}, {1, 0, 0}, Quaternion::Identity},
        {{1, 0, 0}, {1, 2e-5f, 0}, Quaternion::Identity},
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0, 0}},
        {{3, 4, 0}, {-3, -4, 0}, {0, 0, 1, 0}},
        {{0, 0, 1}, {0, 0, -3}, {1, 0, 0, 0}},
        // Not quite opposite, yet with a cross product that would pass for that of equal directions.
        {{1, 0, 0}, {-1, 2e-5f, 0}, {0, 0, 1, 0}},
        // Opposite but for the rounding of 32.2 and 39.1, which leaves a cross product 4e-5 long.
        {{14, -17, 10}, {-32.2f, 39.1f, -23}, {0, -0.50702f, -0.86194f, 0}},
        // Short enough for a cross product that would pass for that of equal directions.
        {{0.01f, 0, 0}, {0.01f, 0.002f, 0}, {0, 0, 0.09854f, 0.99513f}},
    };
    for (const auto& [from, to, expected] : cases) {
        Quaternion out;
        // Rows that expect the identity get no tolerance, so nearly equal directions must give it
        // exactly.
        EXPECT_TRUE(Near(Quaternion::FromTo(out, from, to), expected, expected.w == 1 ? 0 : 0.03f));
    }
}

/// The angle between two directions, precise also when it is tiny or close to pi.
double AngleBetween(const glm::dvec3& a, const glm::dvec3& b) {
    // An arc cosine loses digits where the cosine is flat, near 0 and pi. The lengths of a and b
    // scale both arguments alike and cancel out.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

/// How far the rotation `q` takes the direction of `from` from that of `to`.
double Miss(const Quaternion& q, const Vector3& from, const Vector3& to) {
    return AngleBetween(glm::normalize(ToGlm(q)) * ToGlm(from), ToGlm(to));
}

/// The angle of the rotation from `actual` to `expected`.
double RotationBetween(const Quaternion& actual, const glm::dquat& expected) {
    // Both q and -q stand for one rotation, so the absolute value of w keeps the angle between 0
    // and pi.
    const glm::dquat step = glm::inverse(glm::normalize(ToGlm(actual))) * expected;
    return 2 * std::atan2(glm::length(glm::dvec3(step.x, step.y, step.z)), std::abs(step.w));
}

std::string Pair(const Vector3& a, const Vector3& b) {
    std::ostringstream text;
    // Nine significant digits are enough to reproduce a float exactly, so a reported pair can be
    // replayed.
    text.precision(9);
    text << '(' << a.x << ", " << a.y << ", " << a.z << ") to (" << b.x << ", " << b.y << ", " << b.z << ')';
    return text.str();
}

// Long vectors that are opposite but for rounding have a cross product above any fixed threshold, and short
// ones far from parallel one below it: whether two directions are parallel depends on their angle alone.
TEST(Quaternions, FromToHoldsItsBoundAtEveryScale) {
    Samples samples;
    double worstMiss = 0, worstRotation = 0;
    std::string missedMost, turnedMost;
    for (int round = 0; round < 10 * kRounds; ++round) {
        const glm::dvec3 from = ToGlm(samples.Direction());
        const glm::dvec3 side = glm::normalize(glm::cross(from, ToGlm(samples.Direction())));
        // Near opposition mostly, then near equality, then anywhere, with offsets from 1e-8 to 0.1.
        const double offset = std::pow(10.0, samples.Between(-8, -1));
        const double angle = round % 4 < 2 ? kPi - offset : round % 4 == 2 ? offset : samples.Between(0, kPi);
        // Since `from` and `side` are perpendicular unit vectors, this is a unit vector at exactly
        // the chosen angle, up to double rounding.
        const glm::dvec3 to = from * std::cos(angle) + side * std::sin(angle);
        const Vector3 a = FromGlm(from * std::pow(10.0, samples.Between(-2, 3)));
        const Vector3 b = FromGlm(to * std::pow(10.0, samples.Between(-2, 3)));

        Quaternion out;
        Quaternion::FromTo(out, a, b);
        if (const double miss = Miss(out, a, b); miss > worstMiss)
            std::tie(worstMiss, missedMost) = std::pair(miss, Pair(a, b));

        // Away from opposition there is one shortest rotation, and the inputs as they are define it.
        const double between = AngleBetween(ToGlm(a), ToGlm(b));
        // This close to opposition, rounding of the inputs decides the axis, so only the miss
        // recorded above is held to the bound. The angle is measured again from the rounded floats
        // for the same reason.
        if (kPi - between < 1e-4)
            continue;
        const glm::dvec3 axis = glm::cross(ToGlm(a), ToGlm(b));
        // Parallel inputs have a zero cross product, which cannot be normalized, so the identity
        // stands in for them.
        const double rotation = RotationBetween(
            out, between == 0 ? glm::dquat(1, 0, 0, 0) : glm::angleAxis(between, glm::normalize(axis)));
        if (rotation > worstRotation)
            std::tie(worstRotation, turnedMost) = std::pair(rotation, Pair(a, b));
    }
    EXPECT_LT(worstMiss, 1.76e-3) << missedMost;
    EXPECT_LT(worstRotation, 1.76e-3) << turnedMost;
}

TEST(Quaternions, InterpolationTakesTheShorterArc) {
    Samples samples;
    float longest = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Quaternion a = samples.Rotation(), b = samples.Rotation();
        const float t = samples.Between(0, 1);
        const Quaternion expected = FromGlm(glm::slerp(ToGlm(a), ToGlm(b), double{t}));
        // The negative sign tells the function that the inputs lie in opposite hemispheres and one
        // has to be flipped for the shorter arc.
        const float angle = std::copysign(std::acos(std::abs(Dot(a, b))), Dot(a, b));
        Quaternion out = b;
        ASSERT_TRUE(Near(Quaternion::SlerpAccurate(out, a, out, t), expected, 2e-4f));
        ASSERT_TRUE(Near(Quaternion::SlerpWithAngle(out, a, b, t, angle), expected, 2e-4f));
        out = b;
        // The fast version errs mostly in length: 0.02 is allowed here but only 5e-3 after
        // normalizing. The length must be recorded before that.
        ASSERT_TRUE(Near(Quaternion::Slerp(out, a, out, t), expected, 0.02f));
        longest = std::max(longest, out.Length());
        ASSERT_TRUE(Near(Quaternion::GetNormalized(out, out), expected, 5e-3f));
    }
    // The bound is two-sided, so a more exact angle would fail as well.
    EXPECT_NEAR(longest, 1.02, 1e-3) << "content depends on the error of the rough angle";

    // About one axis, the spline is the same blend of the angles.
    const auto turn = [](double angle) { return FromGlm(Turn(1, angle)); };
    Quaternion out;
    // The outer pair gives lerp(0, 0.8, 0.25) = 0.2 and the inner pair lerp(0.6, 0.2, 0.25) = 0.5.
    // They are blended by 2 * 0.25 * 0.75 = 0.375, which gives 0.3125.
    Quaternion::Squad(out, turn(0), turn(0.6), turn(0.2), turn(0.8), 0.25f);
    EXPECT_TRUE(Near(out, turn(std::lerp(0.2, 0.5, 0.375)), 3e-3f));
}

TEST(Quaternions, InterpolationAtTheEndsAndWithoutAnAngle) {
    const Quaternion a = {0.5f, 0.5f, 0.5f, 0.5f};
    const Quaternion b = {0, 0, -1, 0};
    // Out-of-range t is clamped, and the ends come back bit for bit with their own sign, even
    // where the shorter arc would flip it. Equal or negated inputs leave no angle to divide by,
    // and halfway between a and -a is a.
    const struct {
        Quaternion to;
        float t;
        Quaternion expected;
    } cases[] = {{b, 0, a},    {b, -1, a},        {b, 1, b},          {b, 2, b},
                 {a, 0.5f, a}, {a * -1, 0.5f, a}, {a * -1, 1, a * -1}};
    for (const auto& [to, t, expected] : cases) {
        Quaternion out;
        EXPECT_TRUE(Same(Quaternion::Slerp(a, to, t), expected));
        EXPECT_TRUE(Same(Quaternion::SlerpAccurate(out, a, to, t), expected));
    }
}

uint64 CompressedBits(const Quaternion& q) {
    CompressedQuaternion packed;
    return CompressedQuaternion::Compress(packed, q).ToUInt64();
}

TEST(Quaternions, CompressedFormat) {
    // The index of the omitted largest component takes two bits above three 15-bit fields, which
    // hold the others in x, y, z, w order. A field is (c / 0.70711 + 1) / 2 * 32767 cut to an
    // integer: 0.6 gives 30285 and 0 gives 16383. If the omitted component is negative, the signs
    // of the others are flipped first.
    const auto bits = [](uint64 omitted, uint64 first, uint64 second, uint64 third) {
        return omitted << 45 | first << 30 | second << 15 | third;
    };
    const std::pair<Quaternion, uint64> cases[] = {
        {{0, 0, 0, 1}, 0x6fff'dfff'bfff},
        {{0.8f, 0.6f, 0, 0}, bits(0, 30285, 16383, 16383)},
        // Ties go to y, then z, then w. Components out of range are clamped.
        {{0.5f, -0.5f, -0.5f, 0.5f}, bits(1, 4798, 27968, 4798)},
        {{1, 0, 1, -1}, bits(2, 32767, 16383, 0)},
        {{1e30f, 0, 0, 1e30f}, bits(3, 32767, 16383, 16383)},
    };
    for (const auto& [q, expected] : cases)
        EXPECT_EQ(CompressedBits(q), expected);

    CompressedQuaternion packed;
    EXPECT_EQ(packed.ToUInt64(), 0u);
    EXPECT_EQ(CompressedQuaternion::Compress(packed, Quaternion::Identity).words,
              (std::array<uint16, 3>{0xbfff, 0xdfff, 0x6fff}));
    Quaternion out;
    // Zero bits omit x and set the rest to -0.70711. Their squares sum to 1.5, so the root for x
    // would be of a negative number, and 0 is expected.
    EXPECT_TRUE(Near(CompressedQuaternion().Decompress(out), {0, -0.70711f, -0.70711f, -0.70711f}));
}

TEST(Quaternions, CompressionKeepsTheRotationAndIgnoresTheTopBit) {
    Samples samples;
    for (int round = 0; round < kRounds; ++round) {
        const Quaternion q = samples.Rotation();
        CompressedQuaternion packed;
        Quaternion out, again;
        ASSERT_TRUE(SameRotation(CompressedQuaternion::Compress(packed, q).Decompress(out), q, 2e-4f));
        ASSERT_EQ(packed.ToUInt64(), CompressedBits(q * -1));
        // The fields end at bit 46, so flipping bit 47 must not change the result.
        packed.words[2] ^= 0x8000;
        ASSERT_TRUE(Same(packed.Decompress(again), out));
    }
}

} // namespace
} // namespace Zorv
