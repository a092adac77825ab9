#pragma once

#include "ZorvDiagnostics/Timing/Clock.h"
#include "ZorvStandard/Types.h"

namespace Zorv {

struct StatRecord;

/// A stopwatch.
class TimerInterface : private ClockInterface {
public:
    explicit TimerInterface(ClockInterface* source) : ClockInterface(source) {}

    double GetResolution() const override { return 0.0; }
    double GetTime() const override { return 0.0; }
    double GetDeltaTime() const override { return 0.0; }
    void Update() override {}

    virtual void Start() = 0;
    virtual uint32 Stop() = 0;
    virtual void Reset() = 0;
};

/// Adds up the ticks between its starts and stops. One thread at a time may use it.
class ProfileTimer : public TimerInterface {
public:
    ProfileTimer() : TimerInterface(nullptr) {}
    /// Registers a statistic of that name. Writing it is up to the caller.
    explicit ProfileTimer(const char* name);

    /// A running timer keeps its start.
    void Start() override;
    /// Returns the low 32 bits of the ticks added up so far.
    uint32 Stop() override;
    /// Also stops.
    void Reset() override;

    bool IsRunning() const { return mStartTicks != 0; }
    /// Since the start; 0 while stopped.
    uint64 GetRunningTicks() const;

    // The whole time, the current run included.
    uint32 GetMilliseconds() const;
    float GetSeconds() const;

    /// Null for a timer without a name.
    StatRecord* GetStatistic() const { return mStatistic; }

private:
    uint64 mStartTicks = 0;
    uint64 mAccumulatedTicks = 0;
    StatRecord* mStatistic = nullptr;
};

} // namespace Zorv
