/*
 * Maps processor feature bits to a SIMDLevel by taking the first match in an ordered table.
 */
#include "ZorvDiagnostics/SIMDLevel.h"

namespace Zorv {
namespace {

using Platform::ProcessorIdentity;

struct FeatureBit {
    std::uint32_t ProcessorIdentity::*word;
    int bit;
    SIMDLevel level;
};

// Sorted from the highest level down, since SIMDLevelOf stops at the first bit that is set: with
// ECX bits 20 and 9 set, the result is kSIMDSSE42, not kSIMDSSSE3.
constexpr FeatureBit kFeatureBits[] = {
    {&ProcessorIdentity::featuresEcx, 28, kSIMDAVX},   {&ProcessorIdentity::featuresEcx, 20, kSIMDSSE42},
    {&ProcessorIdentity::featuresEcx, 19, kSIMDSSE41}, {&ProcessorIdentity::featuresEcx, 9, kSIMDSSSE3},
    {&ProcessorIdentity::featuresEcx, 0, kSIMDSSE3},   {&ProcessorIdentity::featuresEdx, 26, kSIMDSSE2},
};

} // namespace

std::atomic<int> gSIMDLevel = kSIMDNone;

int GetSIMDLevel() {
    return gSIMDLevel = SIMDLevelOf(Platform::IdentifyProcessor());
}

SIMDLevel SIMDLevelOf(const ProcessorIdentity& processor) {
    for (const FeatureBit& feature : kFeatureBits) {
        if (processor.*feature.word >> feature.bit & 1)
            return feature.level;
    }
    return kSIMDNone;
}

} // namespace Zorv
