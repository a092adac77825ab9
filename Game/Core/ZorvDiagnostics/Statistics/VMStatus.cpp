/*
 * Writes memory figures to the log, either at once or when a scope ends.
 */
#include "ZorvDiagnostics/Statistics/VMStatus.h"

#include "ZorvLogging/Log.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

constexpr LogGroupMask kGroups = kLogGroupDBG | kLogGroupMEM;
constexpr int kMegabytes = 0;

} // namespace

void LogVMStatus(const char* where, const char* tag, int32 value) {
    Log(kLogAlways, kGroups, "VM: Current status at \"%s\": %dMB (%s: %d) \n", OrEmpty(where), kMegabytes,
        OrEmpty(tag), value);
}

VMDeltaTracker::~VMDeltaTracker() {
    // The delta stays 0, so a line is logged only for a negative threshold.
    if (std::abs(mDelta) <= mThreshold)
        return;
    const Platform::CancellationGuard noCancellation;
    // The sign is turned round: a delta of -5 would print as "+5".
    Log(kLogAlways, kGroups, "VM: Delta during \"%s\": %s%d (%dMB) (%s: %d) \n", OrEmpty(mName),
        mDelta < 0 ? "+" : "", -mDelta, kMegabytes, OrEmpty(mTag), mValue);
}

} // namespace Zorv
