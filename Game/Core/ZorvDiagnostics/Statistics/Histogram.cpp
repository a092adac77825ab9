/*
 * Precomputes the bucket for whole distances from the first edge, so that AddSample can look a
 * bucket up instead of searching the edges.
 */
#include "ZorvDiagnostics/Statistics/Histogram.h"

#include "ZorvStandard/Numeric.h"

#include <numeric>

namespace Zorv {
namespace {

constexpr int32 kLookupSize = 801;

} // namespace

Histogram::Histogram(const float* edges, int32 count) {
    if (!edges || count <= 0)
        return;
    mEdges.assign(edges, edges + count);
    mCounts.resize(mEdges.size());
    mLookup.reserve(kLookupSize);
    // FindBucket reads mEdges, which must therefore be filled first.
    for (int32 distance = 0; distance < kLookupSize; ++distance)
        mLookup.push_back(FindBucket(distance));
}

void Histogram::AddSample(float x) {
    if (mCounts.empty())
        return;
    // Only the whole distance is compared with the edges: with edges 0 and 12.5, the sample 12.9
    // has the distance 12 and counts in bucket 0.
    const auto distance = SaturatingCast<int32>(x - mEdges.front());
    if (x >= kLookupSize)
        ++mCounts.back();
    else if (distance < 1)
        ++mCounts.front();
    else // Only a negative first edge puts a sample beyond the table.
        ++mCounts[distance < kLookupSize ? mLookup[distance] : FindBucket(distance)];
}

uint32 Histogram::GetTotalCount() const {
    return std::accumulate(mCounts.begin(), mCounts.end(), uint32{0});
}

uint32 Histogram::FindBucket(int32 distance) const {
    const float value = static_cast<float>(distance) + mEdges.front();
    for (auto bucket = static_cast<uint32>(mEdges.size() - 1); bucket > 0; --bucket) {
        if (mEdges[bucket] <= value)
            return bucket;
    }
    return 0;
}

} // namespace Zorv
