#pragma once

#include "ZorvMath/Scalar/Roots.h"

#include <algorithm>
#include <numbers>

// Polynomial approximations, in radians. Content is tuned to their exact results, errors included, so a
// coefficient is not to be improved.

namespace Zorv {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kHalfPi = kPi / 2;
inline constexpr float kTwoPi = kPi * 2;

namespace Detail {

/// By Horner's rule, with the coefficients in rising order.
template <typename... Higher>
constexpr float Polynomial([[maybe_unused]] float x, float constant, Higher... higher) {
    if constexpr (sizeof...(higher) == 0)
        return constant;
    else
        return constant + x * Polynomial(x, higher...);
}

template <typename... Coefficients>
float FoldedSine(float x, Coefficients... coefficients) {
    const float t = std::abs(x) <= kHalfPi ? std::abs(x) : kPi - std::abs(x);
    const float value = t * Polynomial(t * t, coefficients...);
    return x < 0 ? -value : value;
}

template <typename... Coefficients>
float FoldedCosine(float x, Coefficients... coefficients) {
    if (std::abs(x) <= kHalfPi)
        return Polynomial(x * x, coefficients...);
    const float t = kPi - std::abs(x);
    return -Polynomial(t * t, coefficients...);
}

/// acos(x) / sqrt(1 - x), for x in [0, 1].
constexpr float ArcCosineFactor(float x) {
    return Polynomial(x, 1.5707288f, -0.2121144f, 0.074261f, -0.0187293f);
}

} // namespace Detail

// The sines and cosines fold their argument once. They hold for |x| up to 3 pi / 2 and diverge beyond:
// pass a larger angle through WrapAngle.

/// Within 1e-6.
inline float FastSin(float x) {
    return Detail::FoldedSine(x, 1.0f, -0.16666667f, 0.008333332f, -0.000198409f, 2.7526e-6f, -2.39e-8f);
}

/// Within 1e-6.
inline float FastCos(float x) {
    return Detail::FoldedCosine(x, 1.0f, -0.5f, 0.04166664f, -0.0013888397f, 2.47609e-5f, -2.605e-7f);
}

/// Within 2e-4.
inline float FastSinLow(float x) {
    return Detail::FoldedSine(x, 1.0f, -0.16605f, 0.00761f);
}

/// Within 1.2e-3.
inline float FastCosLow(float x) {
    return Detail::FoldedCosine(x, 1.0f, -0.4967f, 0.03705f);
}

// The tangents take any angle, but lose precision with every half turn. A pole gives 1e9 with either sign,
// an argument that is not finite gives NaN.

/// Within 1e-6 of its value for |x| up to pi / 4.
float FastTan(float x);
/// Within 1e-3 of its value for |x| up to pi / 4.
float FastTanLow(float x);

/// Within 7e-5. The argument is clamped to [-1, 1].
inline float FastAcos(float x) {
    const float magnitude = std::min(std::abs(x), 1.0f);
    const float angle = Detail::ArcCosineFactor(magnitude) * Root(1 - magnitude);
    return x < 0 ? kPi - angle : angle;
}

/// Within 7e-5, also at 0. The argument is clamped to [-1, 1].
inline float FastAsin(float x) {
    const float angle = kHalfPi - FastAcos(std::abs(x));
    return x < 0 ? -angle : angle;
}

/// The arc tangent of y / x, within 1.2e-5; 0 whenever y is 0. The result lies in [-pi / 2, pi / 2]: unlike
/// `atan2`, it does not tell the quadrants of a negative x from those of a positive one.
float FastAtan(float y, float x);

/// The same angle in (-pi, pi].
float WrapAngle(float radians);
/// The same angle in (-180, 180].
float WrapAngleDeg(float degrees);

} // namespace Zorv
