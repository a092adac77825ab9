#pragma once

#include "ZorvStandard/Types.h"

#include <vector>

namespace Zorv {

/// Collects frame rates and keeps one summary for every 60 of them. One thread at a time may use it.
class FrameStatistics {
public:
    struct Summary {
        float mean = 0.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float meanAbsoluteDeviation = 0.0f;
    };

    /// The warm-up of a collector that is not meant to collect: it reserves no memory.
    static constexpr uint32 kEndlessWarmUp = 0xFFFFFFFF;

    /// The first `warmUp` samples are dropped.
    explicit FrameStatistics(uint32 warmUp);

    void AddSample(float value);
    /// Moves the pending samples, if there are any, into the history.
    void Summarize();

    /// Summarizes, then gives the mean of each field of Summary over the history. The results are 0 during
    /// the warm-up, and NaN from then until the first sample.
    void GetAverages(float out[4]);
    const std::vector<Summary>& GetHistory() const { return mHistory; }

private:
    std::vector<float> mSamples;
    std::vector<Summary> mHistory;
    uint32 mWarmUp;
};

/// Lives for one frame and then adds its rate, in frames a second, unless it was too short to measure.
class FrameSampler {
public:
    explicit FrameSampler(FrameStatistics* statistics);
    ~FrameSampler();
    FrameSampler(const FrameSampler&) = delete;
    FrameSampler& operator=(const FrameSampler&) = delete;

private:
    FrameStatistics* mStatistics;
    float mStart;
};

} // namespace Zorv
