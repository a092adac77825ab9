#pragma once

#include "ZorvPlatform/Machine.h"

#include <atomic>

namespace Zorv {

enum SIMDLevel : int {
    kSIMDNone = 0,
    kSIMDSSE2 = 1,
    kSIMDSSE3 = 2,
    kSIMDSSSE3 = 3,
    kSIMDSSE41 = 4,
    kSIMDSSE42 = 5,
    kSIMDAVX = 6,
};

/// What GetSIMDLevel last returned.
extern std::atomic<int> gSIMDLevel;

/// The highest SIMDLevel that this processor offers.
int GetSIMDLevel();
SIMDLevel SIMDLevelOf(const Platform::ProcessorIdentity& processor);

} // namespace Zorv
