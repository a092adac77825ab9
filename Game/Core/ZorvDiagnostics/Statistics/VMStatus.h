#pragma once

#include "ZorvStandard/Types.h"

// Log lines about the process's memory, at level ALWAYS in the groups DBG and MEM. Memory is not measured, so
// their megabytes and their delta are 0. A null text prints as an empty one.

namespace Zorv {

/// `tag` and `value` are a figure of the caller's to go with the line.
void LogVMStatus(const char* where, const char* tag, int32 value);

/// Logs at its end when the size of the delta exceeds `threshold`. The texts must outlive it.
class VMDeltaTracker {
public:
    VMDeltaTracker(const char* name, const char* tag, int32 value, int32 threshold)
        : mName(name), mTag(tag), mValue(value), mThreshold(threshold) {}
    ~VMDeltaTracker();
    VMDeltaTracker(const VMDeltaTracker&) = delete;
    VMDeltaTracker& operator=(const VMDeltaTracker&) = delete;

private:
    const char* mName;
    const char* mTag;
    int32 mValue;
    int32 mDelta = 0;
    int32 mThreshold;
};

} // namespace Zorv
