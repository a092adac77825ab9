/*
 * Holds the frame loop to a target period by measuring each frame and spinning for what is left of
 * it. BeginFrame stamps the start; LimitFrameRate then measures, waits if it must, and records the
 * end of the frame for the average. All of them share gLimiter, without a lock.
 */
#include "ZorvDiagnostics/Timing/FrameLimiter.h"

#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace Zorv {
namespace {

constexpr float kShortestFrame = 0.00025f;
constexpr float kWindowLength = 0.1f;
constexpr float kAverageLifetime = 1.0f;

/// Indexed by FrameRatePreset.
constexpr std::array kPresetPeriods = {0.00998f,   0.0041583f, 0.0001996f, 0.03992f,
                                       0.0332667f, 0.0166333f, 0.012475f};

struct Limiter {
    bool enabled = false;
    float frameStart = 0.0f;
    float targetPeriod = 0.001f;
    float lastFrameTime = kShortestFrame;
    /// The time of the first limited frames; nothing waits until it reaches kWindowLength.
    float windowSum = 0.0f;
    FrameClock* currentClock = nullptr;

    std::array<float, 20> intervals{};
    std::size_t intervalsWritten = 0;
    float lastFrameEnd = 0.0f;
    float lastAverageUpdate = 0.0f;
    float averageInterval = 0.0f;
};

constinit Limiter gLimiter;

float Now() {
    return static_cast<float>(GetSecondsSinceStart());
}

float MeasureFrame() {
    return gLimiter.lastFrameTime = Now() - gLimiter.frameStart;
}

void WaitOut(float period) {
    // With a period of 0 this holds only while the clock shows no progress since the start, so
    // such a frame normally goes straight through.
    if (MeasureFrame() <= period) {
        if (gLimiter.currentClock)
            gLimiter.currentClock->Wait();
        // Spinning keeps to the period far more closely than a sleep would.
        while (MeasureFrame() <= period) {
        }
    }
}

void RecordFrameEnd() {
    auto& intervals = gLimiter.intervals;
    const float now = Now();
    if (gLimiter.lastFrameEnd > 0.0f)
        intervals[gLimiter.intervalsWritten++ % intervals.size()] = now - gLimiter.lastFrameEnd;
    gLimiter.lastFrameEnd = now;

    if (gLimiter.lastAverageUpdate == 0.0f || now - gLimiter.lastAverageUpdate > kAverageLifetime) {
        gLimiter.lastAverageUpdate = now;
        // Slots not yet written are 0, so the sum over all 20 is right while only the written ones
        // are counted: three intervals of 0.02 give 0.06 / 3 = 0.02. The lower bound of 1 avoids
        // dividing by 0 on the first call.
        const auto count =
            static_cast<float>(std::clamp<std::size_t>(gLimiter.intervalsWritten, 1, intervals.size()));
        gLimiter.averageInterval = std::accumulate(intervals.begin(), intervals.end(), 0.0f) / count;
    }
}

} // namespace

void BeginFrame() {
    gLimiter.frameStart = Now();
}

void LimitFrameRate(bool limit, bool noWait) {
    if (gLimiter.enabled && limit) {
        // Frames of 0.016 bring the sum to 0.096 after six and 0.112 after seven, so the seventh
        // is the first that may wait.
        if (gLimiter.windowSum < kWindowLength)
            gLimiter.windowSum += Now() - gLimiter.frameStart;
        if (gLimiter.windowSum >= kWindowLength)
            WaitOut(noWait ? 0.0f : gLimiter.targetPeriod);
    } else {
        MeasureFrame();
    }

    if (gLimiter.lastFrameTime < kShortestFrame)
        gLimiter.lastFrameTime = kShortestFrame;
    else
        RecordFrameEnd();
}

void SetFrameRatePreset(int preset) {
    // A negative preset becomes a huge index, so one comparison rejects it too.
    const auto index = static_cast<std::size_t>(preset);
    gLimiter.enabled = true;
    gLimiter.targetPeriod =
        index < kPresetPeriods.size() ? kPresetPeriods[index] : kPresetPeriods[kFrameRate240];
}

void SetTargetFramePeriod(float seconds) {
    gLimiter.targetPeriod = seconds;
}

void SetCurrentClock(FrameClock* const& clock) {
    // The new clock is acquired before the old one is released, so setting the same clock again
    // cannot drop its last reference in between.
    if (FrameClock* previous = std::exchange(gLimiter.currentClock, clock ? clock->Acquire() : nullptr))
        previous->Release();
}

float GetFrameStartTime() {
    return gLimiter.frameStart;
}

float GetLastFrameTime() {
    return gLimiter.lastFrameTime;
}

float GetAverageFrameInterval() {
    return gLimiter.averageInterval;
}

} // namespace Zorv
