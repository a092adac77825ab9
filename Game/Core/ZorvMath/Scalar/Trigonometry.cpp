/*
 * Brings angles and ratios into a short range before evaluating a polynomial. Both tangents share
 * one reduction and differ in their coefficients and in how near a pole they switch to 1e9.
 */
#include "ZorvMath/Scalar/Trigonometry.h"

namespace Zorv {
namespace {

using Detail::Polynomial;

constexpr float kTangentAtPole = 1e9f;
/// Above this, taking off one half turn at a time is slow, and at last no longer changes the angle.
constexpr float kLargestSteppedAngle = 1024;

template <typename... Coefficients>
float Tangent(float x, float leastCotangent, Coefficients... coefficients) {
    if (std::abs(x) > kLargestSteppedAngle)
        x = std::fmod(x, kPi);

    float sign = 1;
    // Mirrors x at a half turn, which negates the tangent: 3 becomes about 0.1416 with sign -1,
    // and the result is near -0.1425.
    for (; std::abs(x) > kHalfPi; sign = -sign)
        x = x >= 0 ? kPi - x : -x - kPi;

    if (std::abs(x) > kPi / 4) {
        // Near a pole tan(x) is one over the tangent of the remaining distance.
        const float t = kHalfPi - std::abs(x);
        const float cotangent = t * Polynomial(t * t, coefficients...);
        return sign * std::copysign(cotangent >= leastCotangent ? 1 / cotangent : kTangentAtPole, x);
    }
    return sign * x * Polynomial(x * x, coefficients...);
}

/// For u in [-1, 1].
float ArcTangent(float u) {
    return u * Polynomial(u * u, 0.999866f, -0.3302995f, 0.180141f, -0.085133f, 0.0208351f);
}

// The remainder lies within one turn of 0, so one correction is enough. In degrees 190 gives -170,
// and -180 gives 180.
float Wrap(float angle, float turn) {
    const float rest = std::fmod(angle, turn);
    if (rest > turn / 2)
        return rest - turn;
    return rest <= -turn / 2 ? rest + turn : rest;
}

} // namespace

float FastTan(float x) {
    return Tangent(x, 1.8897e-8f, 1.0f, 0.3333314f, 0.1333924f, 0.05337406f, 0.02456509f, 0.002900525f,
                   0.009516809f);
}

float FastTanLow(float x) {
    return Tangent(x, 0.00080613f, 1.0f, 0.31755f, 0.2033f);
}

float FastAtan(float y, float x) {
    // Tested first, so that 0 over 0 gives 0.
    if (y == 0)
        return 0;
    if (x == 0)
        return y < 0 ? -kHalfPi : kHalfPi;
    const float u = y / x;
    return std::abs(u) <= 1 ? ArcTangent(u) : std::copysign(kHalfPi, u) - ArcTangent(1 / u);
}

float WrapAngle(float radians) {
    return Wrap(radians, kTwoPi);
}

float WrapAngleDeg(float degrees) {
    return Wrap(degrees, 360);
}

} // namespace Zorv
