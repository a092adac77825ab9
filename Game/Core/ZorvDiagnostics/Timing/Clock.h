#pragma once

// The bases of a host's clocks. Times are seconds. Nothing is locked.

namespace Zorv {

class ClockControllerInterface;

/// A clock that may follow a source clock at a rate. The source is not owned and must outlive it.
class ClockInterface {
public:
    explicit ClockInterface(ClockInterface* source) : mSource(source) {}

    /// The smallest step of time that the clock can tell.
    virtual double GetResolution() const = 0;
    virtual double GetTime() const = 0;
    /// How far the last Update moved the clock.
    virtual double GetDeltaTime() const = 0;
    virtual void Update() = 0;

    virtual void SetEnabled(bool enabled) { mEnabled = enabled; }
    /// Null detaches. False when the clock takes no controller, as here.
    virtual bool AttachController(ClockControllerInterface*) { return false; }
    virtual bool IsEnabled() const { return mEnabled; }
    virtual ~ClockInterface() = default;

protected:
    ClockInterface* mSource;
    double mRate = 1.0;
    bool mEnabled = false;
};

/// The arithmetic for a clock that follows its source. It starts enabled.
class BasicClock : public ClockInterface {
public:
    explicit BasicClock(ClockInterface* source);

    /// Without a source, the clock stands still.
    double ComputeTime() const;
    double ComputeDeltaTime() const;

    /// The time runs on from where it is.
    void ChangeRate(double rate);
    /// Applies the rate to all time since the last ChangeRate, so the time jumps.
    void SetRate(double rate) { mRate = rate; }
    double GetRate() const { return mRate; }
    bool IsPaused() const { return mRate == 0.0; }

protected:
    // The source's time and this clock's at the last ChangeRate.
    double mBaseSourceTime = 0.0;
    double mBaseTime = 0.0;
};

/// A clock that reads the machine's time and follows no other.
class SystemClock : public ClockInterface {
public:
    SystemClock() : ClockInterface(nullptr) {}

    /// Makes this moment the time 0.
    virtual void Reset() = 0;
};

class TickInterface {
public:
    virtual void Tick() = 0;
    virtual ~TickInterface() = default;
};

/// Drives a clock in its source's place. The clock must outlive it.
class ClockControllerInterface : public TickInterface {
public:
    /// Attaches itself to the clock and disables it.
    explicit ClockControllerInterface(ClockInterface* clock);
    /// Detaches itself; the clock stays disabled.
    ~ClockControllerInterface() override;
    ClockControllerInterface(const ClockControllerInterface&) = delete;
    ClockControllerInterface& operator=(const ClockControllerInterface&) = delete;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Step() = 0;

protected:
    ClockInterface* mClock;
};

} // namespace Zorv
