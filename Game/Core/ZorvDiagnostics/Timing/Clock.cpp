/*
 * Derives a clock's time from its source as a straight line through a base point, which ChangeRate
 * moves.
 */
#include "ZorvDiagnostics/Timing/Clock.h"

namespace Zorv {

BasicClock::BasicClock(ClockInterface* source) : ClockInterface(source) {
    mEnabled = true;
}

double BasicClock::ComputeTime() const {
    // With base time 10, base source time 100 and rate 2, source time 105 gives 20.
    return mSource ? (mSource->GetTime() - mBaseSourceTime) * mRate + mBaseTime : mBaseTime;
}

double BasicClock::ComputeDeltaTime() const {
    return mSource ? mSource->GetDeltaTime() * mRate : 0.0;
}

void BasicClock::ChangeRate(double rate) {
    // Must be read before the base and the rate change.
    mBaseTime = GetTime();
    mBaseSourceTime = mSource ? mSource->GetTime() : mBaseTime;
    mRate = rate;
}

ClockControllerInterface::ClockControllerInterface(ClockInterface* clock) : mClock(clock) {
    mClock->AttachController(this);
    mClock->SetEnabled(false);
}

ClockControllerInterface::~ClockControllerInterface() {
    mClock->AttachController(nullptr);
}

} // namespace Zorv
