#pragma once

#include "ZorvStandard/Types.h"

/// Where the IPC gets the time and the real length of its fixed waits. Tests put another in its place.
class VantorClock {
public:
    virtual ~VantorClock() = default;

    /// The wall clock, since 1970.
    virtual TimeMS Now();
    /// How long a wait on a process, or around its launch, really lasts.
    virtual uint32 ProcessWaitMs(uint32 nominalMs) { return nominalMs; }
    /// How long the heartbeat thread sleeps before it looks at the time again.
    virtual uint32 MsUntilNextSecond() { return static_cast<uint32>(1000 - Now() % 1000); }

    static VantorClock& Get();
    /// Null restores the real clock. `clock` must outlive every thread that may have seen it.
    static void Set(VantorClock* clock);
};

/// The IPC's time: whole seconds of the wall clock. Returns 1.
int Vantor_GetTimeSeconds(uint32* out);
uint32 Vantor_GetTimeSeconds();

/// Negative for a moment in the future.
int32 Vantor_SecondsSince(uint32 moment);

/// A peer that has sent no heartbeat for this many seconds counts as hung.
inline constexpr int32 kVantorSilenceLimitSeconds = 150;
