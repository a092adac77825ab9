/*
 * Holds the scalar approximations to fixed error bands, exact edge values and closed-form results.
 * A table pairs each function with a double-precision reference and a range, and one loop feeds it
 * seeded random inputs. The remaining tests pin what a band cannot show: clamping, folding of huge
 * angles, wrapping, the sine table's rounding and the motion of the damped spring. Each test
 * builds its own inputs, so they can run in any order.
 */
#include "Samples.h"
#include "ZorvMath/Scalar/SinTable.h"
#include "ZorvMath/Scalar/Smoothing.h"
#include "ZorvMath/Scalar/Trigonometry.h"

namespace Zorv {
namespace {

using namespace Testing;

constexpr double kExactPi = std::numbers::pi;

TEST(Scalars, ApproximationsHaveTheirStatedErrors) {
    enum Error { kAbsolute, kRelative };
    // Content depends on the errors too, so each has a floor: a "better" coefficient fails as well.
    const struct {
        const char* name;
        float (*ours)(float);
        double (*exact)(double);
        float from, to;
        Error kind;
        // Every sample must stay within `most`, and the worst one must reach `least`. FastSinLow
        // thus has to peak between 1.6e-4 and 1.7e-4, while a `least` of 0 sets no floor.
        double least, most;
    } cases[] = {
        {"FastSin", FastSin, std::sin, -3 * kHalfPi, 3 * kHalfPi, kAbsolute, 0, 3e-7},
        {"FastCos", FastCos, std::cos, -3 * kHalfPi, 3 * kHalfPi, kAbsolute, 0, 3e-7},
        {"FastSinLow", FastSinLow, std::sin, -3 * kHalfPi, 3 * kHalfPi, kAbsolute, 1.6e-4, 1.7e-4},
        {"FastCosLow", FastCosLow, std::cos, -3 * kHalfPi, 3 * kHalfPi, kAbsolute, 1.1e-3, 1.2e-3},
        {"FastTan", FastTan, std::tan, -kPi / 4, kPi / 4, kRelative, 0, 3e-7},
        {"FastTan, steep", FastTan, std::tan, -1.5f, 1.5f, kRelative, 0, 2e-6},
        {"FastTan, folded", FastTan, std::tan, 1.7f, 3.1f, kRelative, 0, 5e-6},
        {"FastTan, folded often", FastTan, std::tan, -17.1f, -15.8f, kRelative, 0, 5e-5},
        {"FastTanLow", FastTanLow, std::tan, -1.5f, 1.5f, kRelative, 7e-4, 1e-3},
        {"FastAcos", FastAcos, std::acos, -1, 1, kAbsolute, 6.7e-5, 7e-5},
        {"FastAsin", FastAsin, std::asin, -1, 1, kAbsolute, 6.7e-5, 7e-5},
        {"FastAtan", [](float y) { return FastAtan(y, 1); }, std::atan, -9, 9, kAbsolute, 1.1e-5, 1.2e-5},
        {"EaseInOut", EaseInOut, [](double t) { return (1 - std::cos(kExactPi * t)) / 2; }, 0, 0.5f,
         kAbsolute, 0, 3e-4},
        {"Root", Root, std::sqrt, 0.01f, 100, kRelative, 0, 3e-7},
        {"RoughRoot", RoughRoot, std::sqrt, 0.01f, 100, kRelative, 0.06, 0.061},
        {"FastInverseRoot", FastInverseRoot, [](double s) { return 1 / std::sqrt(s); }, 0.01f, 100, kRelative,
         1.75e-3, 1.76e-3},
    };
    for (const auto& test : cases) {
        // A new generator for each row keeps its inputs the same when other rows are added or
        // removed.
        Samples samples;
        double worst = 0;
        for (int i = 0; i < 50'000; ++i) {
            const float x = samples.Between(test.from, test.to);
            // The reference gets the already rounded float, so rounding of the input is not
            // counted as an error.
            const double exact = test.exact(x);
            const double error = std::abs((test.ours(x) - exact) / (test.kind == kRelative ? exact : 1));
            ASSERT_LE(error, test.most) << test.name << " of " << x;
            worst = std::max(worst, error);
        }
        EXPECT_GE(worst, test.least) << test.name;
    }
}

// Arguments outside [-1, 1] are clamped. FastAtan works on the quotient and ignores the quadrant:
// (1, -1) gives -pi/4, where std::atan2 would give 3pi/4.
TEST(Scalars, LimitsOfTheApproximations) {
    EXPECT_EQ(Root(0), 0);
    EXPECT_EQ(FastAcos(1.5f), 0);
    EXPECT_EQ(FastAcos(-1.5f), kPi);
    EXPECT_EQ(FastAsin(-1.5f), -kHalfPi);
    EXPECT_EQ(FastAtan(0, 0), 0);
    EXPECT_EQ(FastAtan(0, -1), 0);
    EXPECT_EQ(FastAtan(2, 0), kHalfPi);
    EXPECT_EQ(FastAtan(-2, 0), -kHalfPi);
    EXPECT_NEAR(FastAtan(1, -1), -kPi / 4, 2e-5);
    EXPECT_EQ(FastTan(kHalfPi), 1e9f);
    EXPECT_EQ(FastTan(-kHalfPi), -1e9f);
    // FastTanLow jumps to 1e9 close to the pole: 0.0008 away it has already done so, but at
    // 0.00081 it still returns about 1 / 0.00081 = 1235.
    EXPECT_EQ(FastTanLow(kHalfPi - 0.0008f), 1e9f);
    EXPECT_NEAR(FastTanLow(kHalfPi - 0.00081f), 1235, 1);
    EXPECT_NEAR(EaseInOut(0), 0, 1e-7);
    // The curve overshoots at its end, which is why its row in the error table stops at 0.5.
    EXPECT_NEAR(EaseInOut(1), 1.028, 1e-3);
}

// Near 1e8 neighbouring floats are 8 apart, so subtracting pi there changes nothing, and a fold by
// repeated subtraction would never finish.
TEST(Scalars, TangentsEndForEveryArgument) {
    for (const auto tangent : {FastTan, FastTanLow}) {
        for (const float x : {1e5f, -1e8f, 1e20f, FLT_MAX})
            EXPECT_TRUE(std::isfinite(tangent(x))) << x;
        for (const float x : {kInfinity, -kInfinity, kNaN})
            EXPECT_TRUE(std::isnan(tangent(x))) << x;
        EXPECT_NEAR(tangent(-2001), std::tan(-2001.0), 1e-3);
    }
}

TEST(Scalars, SineTableIsRoundedCorrectly) {
    for (std::size_t k = 0; k < SinTable.size(); ++k) {
        // In double, the sine of a multiple of pi comes out as a tiny non-zero number, so those
        // entries are compared with a true zero.
        const float exact = k % 1800 == 0 ? 0 : static_cast<float>(std::sin(k * kExactPi / 1800));
        ASSERT_EQ(SinTable[k], exact) << k;
    }
}

// An entry is a tenth of a degree. -0.15 becomes -1.5, is cut to -1 and wraps to 3599; 725 becomes
// 7250 and wraps to 50.
TEST(Scalars, DegreesAreCutTowardZeroAndWrapped) {
    // Ten times 2^30 no longer fits an int.
    const std::pair<float, int> entries[] = {{30.09f, 300}, {-0.05f, 0}, {-0.15f, 3599}, {360, 0},
                                             {-90, 2700},   {725, 50},   {0x1p30f, 640}, {-0x1p30f, 2960}};
    for (const auto& [degrees, entry] : entries)
        EXPECT_EQ(SinDeg(degrees), SinTable[entry]) << degrees;
    for (const float degrees : {FLT_MAX, -kInfinity, kNaN})
        EXPECT_TRUE(std::isnan(SinDeg(degrees))) << degrees;
    EXPECT_EQ(CosDeg(60), 0.5f);
    EXPECT_EQ(TanDeg(-45), -1);
    EXPECT_EQ(TanDeg(90), kInfinity);
}

TEST(Scalars, AnglesWrapIntoAHalfOpenTurn) {
    const std::pair<float, float> cases[] = {{10, 10},    {190, -170}, {-190, 170}, {730, 10},
                                             {-1070, 10}, {180, 180},  {-180, 180}};
    for (const auto& [degrees, wrapped] : cases) {
        EXPECT_EQ(WrapAngleDeg(degrees), wrapped);
        EXPECT_NEAR(WrapAngle(degrees / 180 * kPi), wrapped / 180 * kPi, 1e-5) << degrees;
    }
}

TEST(Scalars, SmoothDampFollowsACriticallyDampedSpring) {
    float current = 5;
    float velocity = 0;
    for (int step = 1; step <= 200; ++step) {
        SmoothDamp(0.01f, 0.5f, 1, current, velocity);
        const double phase = 4 * 0.01 * step;
        ASSERT_NEAR(current, 1 + 4 * (1 + phase) * std::exp(-phase), 3e-3) << step;
        ASSERT_NEAR(velocity, -16 * phase * std::exp(-phase), 1e-2) << step;
    }

    // Starts 4 above the target with velocity 2. For the last case below the spring rate is 2 / 1,
    // so the combined term is (2 + 2 * 4) * 1 = 10, which gives 1 + (4 + 10) / 6.8 and the
    // velocity (2 - 2 * 10) / 6.8.
    const auto once = [](float dt, float smoothTime) {
        std::array<float, 2> state = {5, 2};
        SmoothDamp(dt, smoothTime, 1, state[0], state[1]);
        return state;
    };
    // A step of zero wins over a smoothing time of zero and changes nothing; otherwise zero
    // smoothing jumps to the target and stops there.
    EXPECT_TRUE(Same(once(0, 0), {5, 2}));
    EXPECT_TRUE(Same(once(1, 0), {1, 0}));
    // The step is cut to the smoothing time, where the decay is 1 / 6.8.
    EXPECT_TRUE(Near(once(9, 1), {1 + 14 / 6.8f, -18 / 6.8f}));
}

} // namespace
} // namespace Zorv
