#pragma once

#include "ZorvStandard/Types.h"

#include <string>

// Any thread may call any of these.

namespace Zorv {

struct DateTime {
    int32 year = 0;  ///< In full: 2014.
    int32 month = 0; ///< 1 to 12.
    int32 day = 0;   ///< 1 to 31.
    int32 hour = 0;
    int32 minute = 0;
    int32 second = 0;
    int32 millisecond = 0;

    bool operator==(const DateTime&) const = default;
};

/// Makes this moment the start that the two clocks below count from. Without it, their first use is.
/// GetSecondsSinceStart starts again from 0. GetMonotonicTimeMS, once read, does not go back: after a late
/// call it stands at the last time it gave until the count from the new start catches up with that time,
/// and only then goes on.
void InitTimebase();
double GetSecondsSinceStart();
/// Never decreases, also across threads and across InitTimebase.
TimeMS GetMonotonicTimeMS();

/// The raw monotonic counter.
uint64 GetTicks();
uint64 GetTicksPerSecond();
/// Exact for any count of ticks.
TimeMS TicksToMS(uint64 ticks);

/// The wall clock, since 1970.
TimeMS GetSystemTimeMS();

/// The local time in whole seconds: the millisecond is 0.
void GetLocalDateTime(DateTime& out);
/// Replaces `out` with the local time as a prefix for file names: "2014-05-13_16-53-20_".
void GetFileTimestamp(std::string& out);

/// A time since 1970 as UTC in whole seconds: "2014-05-13T16:53:20Z". Empty when it has no such form.
std::string FormatISO8601(uint32 seconds);
std::string FormatISO8601MS(TimeMS ms);

} // namespace Zorv
