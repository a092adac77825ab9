/*
 * Sums ticks over any number of runs, with a start of 0 marking a stopped timer. The readers add
 * the current run to the sum, so they need no Stop first.
 */
#include "ZorvDiagnostics/Timing/ProfileTimer.h"

#include "ZorvLogging/StatRegistry.h"
#include "ZorvStandard/Numeric.h"
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

namespace Zorv {

ProfileTimer::ProfileTimer(const char* name)
    : TimerInterface(nullptr), mStatistic(StatRegistry::GetInstance()->Register(name, 0)) {}

void ProfileTimer::Start() {
    if (!IsRunning())
        mStartTicks = GetTicks();
}

uint32 ProfileTimer::Stop() {
    // Must come before the start is cleared, which GetRunningTicks needs. On a stopped timer it
    // adds 0, so a second Stop changes nothing.
    mAccumulatedTicks += GetRunningTicks();
    mStartTicks = 0;
    return static_cast<uint32>(mAccumulatedTicks);
}

void ProfileTimer::Reset() {
    mStartTicks = 0;
    mAccumulatedTicks = 0;
}

uint64 ProfileTimer::GetRunningTicks() const {
    return IsRunning() ? GetTicks() - mStartTicks : 0;
}

uint32 ProfileTimer::GetMilliseconds() const {
    const auto ticks = static_cast<double>(mAccumulatedTicks + GetRunningTicks());
    return SaturatingCast<uint32>(ticks * 1000.0 / static_cast<double>(GetTicksPerSecond()));
}

float ProfileTimer::GetSeconds() const {
    const auto ticks = static_cast<double>(mAccumulatedTicks + GetRunningTicks());
    return static_cast<float>(ticks / static_cast<double>(GetTicksPerSecond()));
}

} // namespace Zorv
