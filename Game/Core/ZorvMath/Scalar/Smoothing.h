#pragma once

namespace Zorv {

/// Follows (1 - cos(pi t)) / 2 for t in [0, 0.5] and drifts above it from there: t = 1 gives about 1.028.
float EaseInOut(float t);

/// Moves `current` toward `target` like a critically damped spring, by a step of `dt` but of at most
/// `smoothTime`. Without a `dt` nothing changes; without a `smoothTime` it comes to rest on the target.
void SmoothDamp(float dt, float smoothTime, float target, float& current, float& velocity);

} // namespace Zorv
