#pragma once

// The process-wide frame limiter. Only the thread of the frame loop may call it. Times are seconds, and
// moments count as GetSecondsSinceStart does.

namespace Zorv {

/// A reference-counted object of the host that gets the spare time of a frame first.
class FrameClock {
public:
    /// Returns the pointer to keep and, later, to release.
    virtual FrameClock* Acquire() = 0;
    virtual void Release() = 0;
    /// Called once before the limiter spins for what is left of the period.
    virtual void Wait() = 0;

protected:
    ~FrameClock() = default;
};

enum FrameRatePreset : int {
    kFrameRate100 = 0,
    kFrameRate240 = 1,
    kFrameRate5000 = 2,
    kFrameRate25 = 3,
    kFrameRate30 = 4,
    kFrameRate60 = 5,
    kFrameRate80 = 6,
};

void BeginFrame();

/// Ends a frame. With `limit` it spins until the target period has passed since BeginFrame, but only once a
/// preset has been set and such frames have taken 0.1 seconds in all. `noWait` counts the frame as limited
/// without spinning.
void LimitFrameRate(bool limit, bool noWait);

/// Turns the limiter on, with a period 0.2% short of the preset's. An unknown preset is kFrameRate240.
void SetFrameRatePreset(int preset);
void SetTargetFramePeriod(float seconds);

/// Acquires `clock`, which may be null, then releases the previous one. Nothing releases it at exit.
void SetCurrentClock(FrameClock* const& clock);

float GetFrameStartTime();
/// With its wait, and at least 0.00025.
float GetLastFrameTime();
/// The mean time from one end of a frame to the next, over the last 20. It is renewed once a second.
float GetAverageFrameInterval();

} // namespace Zorv
