#pragma once

#include "ZorvStandard/Types.h"

#include <vector>

namespace Zorv {

/// Counts samples in buckets, each reaching from its edge to the next. One thread at a time may use it.
class Histogram {
public:
    /// The edges ascend. Without any, the histogram counts nothing.
    Histogram(const float* edges, int32 count);

    /// A sample is first rounded down to a whole distance from the first edge. One below that edge, or NaN,
    /// counts in the first bucket; one of 801 or more in the last, whatever the edges are.
    void AddSample(float x);

    const std::vector<uint32>& GetCounts() const { return mCounts; }
    /// Wraps at 32 bits.
    uint32 GetTotalCount() const;

private:
    /// The last bucket whose edge is at most that far above the first; the first when there is none.
    uint32 FindBucket(int32 distance) const;

    std::vector<uint32> mCounts;
    std::vector<uint32> mLookup; ///< FindBucket for every distance up to 800.
    std::vector<float> mEdges;
};

} // namespace Zorv
