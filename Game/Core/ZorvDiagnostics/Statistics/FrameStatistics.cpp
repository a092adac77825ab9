/*
 * FrameSampler times its own lifetime and hands the rate to AddSample, which lets the warm-up run
 * out before it keeps anything. A full group of 60 samples is condensed into one Summary and
 * cleared. GetAverages condenses a partial group too, so calling it also changes the history.
 */
#include "ZorvDiagnostics/Statistics/FrameStatistics.h"

#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Zorv {
namespace {

constexpr std::size_t kSamplesPerSummary = 60;
constexpr std::size_t kReservedSummaries = 3600;

} // namespace

FrameStatistics::FrameStatistics(uint32 warmUp) : mWarmUp(warmUp) {
    if (warmUp == kEndlessWarmUp)
        return;
    mSamples.reserve(kSamplesPerSummary);
    mHistory.reserve(kReservedSummaries);
}

void FrameStatistics::AddSample(float value) {
    if (mWarmUp > 0) {
        --mWarmUp;
        return;
    }
    mSamples.push_back(value);
    if (mSamples.size() >= kSamplesPerSummary)
        Summarize();
}

void FrameStatistics::Summarize() {
    if (mSamples.empty())
        return;
    const auto count = static_cast<float>(mSamples.size());

    Summary summary{.minimum = FLT_MAX, .maximum = -FLT_MAX};
    for (const float sample : mSamples) {
        summary.mean += sample;
        summary.minimum = std::min(summary.minimum, sample);
        summary.maximum = std::max(summary.maximum, sample);
    }
    summary.mean /= count;
    // This needs the finished mean, hence the second pass: 10, 20 and 60 have the mean 30 and
    // deviate by 20, 10 and 30, which gives 20.
    for (const float sample : mSamples)
        summary.meanAbsoluteDeviation += std::abs(sample - summary.mean);
    summary.meanAbsoluteDeviation /= count;

    mHistory.push_back(summary);
    mSamples.clear();
}

void FrameStatistics::GetAverages(float out[4]) {
    Summarize();
    for (const auto field :
         {&Summary::mean, &Summary::minimum, &Summary::maximum, &Summary::meanAbsoluteDeviation}) {
        float sum = 0.0f;
        // Summaries weigh the same however few samples they hold: a mean of 30 from 60 samples and
        // one of 60 from a single sample average to 45.
        for (const Summary& summary : mHistory)
            sum += summary.*field;
        *out++ = mWarmUp > 0 ? 0.0f : sum / static_cast<float>(mHistory.size());
    }
}

FrameSampler::FrameSampler(FrameStatistics* statistics)
    : mStatistics(statistics), mStart(static_cast<float>(GetSecondsSinceStart())) {}

FrameSampler::~FrameSampler() {
    const float elapsed = static_cast<float>(GetSecondsSinceStart()) - mStart;
    // A start and end that round to the same float give 0, which cannot be divided by.
    if (elapsed > 0.0f)
        mStatistics->AddSample(1.0f / elapsed);
}

} // namespace Zorv
