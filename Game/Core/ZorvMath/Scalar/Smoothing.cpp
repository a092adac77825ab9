/*
 * Eases a fraction along a half cosine wave, and moves a value toward a target through a
 * critically damped spring whose velocity the caller keeps between calls.
 */
#include "ZorvMath/Scalar/Smoothing.h"

#include "ZorvMath/Scalar/Trigonometry.h"

namespace Zorv {

float EaseInOut(float t) {
    constexpr float kThreeQuarterTurn = 4.712389f;
    return 0.5f * FastSin(t * kPi + kThreeQuarterTurn) + 0.5f;
}

void SmoothDamp(float dt, float smoothTime, float target, float& current, float& velocity) {
    constexpr float kShortestTime = 1e-15f;
    if (dt < kShortestTime)
        return;
    if (smoothTime < kShortestTime) {
        current = target;
        velocity = 0;
        return;
    }

    const float omega = 2 / smoothTime;
    // Keeps x within [0, 2], where the polynomial below stays close to exp(x): 6.8 against 7.39 at
    // x = 2.
    const float step = std::min(smoothTime, dt);
    const float x = omega * step;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float drift = (change * omega + velocity) * step;
    velocity = (velocity - omega * drift) * decay;
    current = (change + drift) * decay + target;
}

} // namespace Zorv
