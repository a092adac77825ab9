/*
 * Exercises clock rates, clock controllers, a start/stop timer and the frame limiter. The clock
 * tests read a source whose time is set by hand, so their expected numbers are exact. The timer
 * and limiter tests sleep for real and therefore assert bounds, or retry until a frame is on time.
 * RunFrame drives one whole frame, and CountingClock records what the limiter does to the clock it
 * has been given.
 */
#include "Support/Processes.h"
#include "ZorvDiagnostics/Timing/FrameLimiter.h"
#include "ZorvDiagnostics/Timing/ProfileTimer.h"
#include "ZorvLogging/StatRegistry.h"
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include <gtest/gtest.h>

#include <thread>

namespace Zorv {
namespace {

using Testing::InChildProcess;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct ManualClock : SystemClock {
    double GetResolution() const override { return 1.0; }
    double GetTime() const override { return time; }
    double GetDeltaTime() const override { return 0.25; }
    void Update() override {}
    void Reset() override {}

    double time = 0.0;
};

struct GameClock : BasicClock {
    using BasicClock::BasicClock;
    double GetResolution() const override { return 1.0; }
    double GetTime() const override { return ComputeTime(); }
    double GetDeltaTime() const override { return ComputeDeltaTime(); }
    void Update() override {}
    // The assignment is also the result: attaching a controller gives true and stores it, while
    // null detaches the current one and gives false.
    bool AttachController(ClockControllerInterface* attached) override { return (controller = attached); }

    ClockControllerInterface* controller = nullptr;
};

// With the source at 10, ChangeRate(2) keeps the clock at 10, so a source of 13 reads 10 + 3 * 2 =
// 16. ChangeRate(0) freezes it at 16 from source time 13. SetRate(3) does not move that base, so
// at source time 20 the new rate also covers the paused stretch: 16 + 7 * 3 = 37.
TEST(Clocks, ChangeRateKeepsTheTimeAndSetRateDoesNot) {
    ManualClock source;
    GameClock clock(&source);
    source.time = 10;
    clock.ChangeRate(2.0);
    EXPECT_EQ(clock.GetTime(), 10);
    source.time = 13;
    EXPECT_EQ(clock.GetTime(), 16);
    EXPECT_EQ(clock.GetDeltaTime(), 0.5);

    clock.ChangeRate(0.0);
    source.time = 20;
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 16);
    clock.SetRate(3.0);
    EXPECT_EQ(clock.GetTime(), 37);

    GameClock alone(nullptr);
    alone.ChangeRate(2.0);
    EXPECT_EQ(alone.GetTime(), 0);
    EXPECT_EQ(alone.GetDeltaTime(), 0);
}

TEST(Clocks, ControllerTakesItsClockOverWhileItLives) {
    struct Controller : ClockControllerInterface {
        using ClockControllerInterface::ClockControllerInterface;
        void Tick() override {}
        void Play() override {}
        void Pause() override {}
        void Step() override {}
    };
    GameClock clock(nullptr);
    EXPECT_TRUE(clock.IsEnabled());
    {
        // Constructing the controller attaches it and destroying it detaches it, which the inner
        // scope makes visible. The clock does not become enabled again afterwards.
        Controller controller(&clock);
        EXPECT_EQ(clock.controller, &controller);
        EXPECT_FALSE(ManualClock().AttachController(&controller));
    }
    EXPECT_EQ(clock.controller, nullptr);
    EXPECT_FALSE(clock.IsEnabled());
}

TEST(ProfileTimer, AddsUpItsRunsAndNothingBetweenThem) {
    ProfileTimer timer("Timing.Test");
    EXPECT_EQ(timer.GetStatistic(), StatRegistry::GetInstance()->Find("Timing.Test"));

    uint64 outerTicks = 0;
    for (uint32 run = 1; run <= 2; ++run) {
        const uint64 start = GetTicks();
        timer.Start();
        Sleep(10);
        // A second Start during a run must not begin a new one, or the running ticks below would
        // no longer cover the 10 ms already slept.
        timer.Start();
        EXPECT_GE(TicksToMS(timer.GetRunningTicks()), 10);
        EXPECT_GE(timer.GetMilliseconds(), 10 * run);
        const uint32 ticks = timer.Stop();
        // The outer reading encloses Start and Stop but not the next sleep, so the sum is an upper
        // bound that fails if the timer counts the pause between runs.
        outerTicks += GetTicks() - start;
        Sleep(10);
        // Stopping a stopped timer repeats the ticks of the last run and adds nothing.
        EXPECT_EQ(timer.Stop(), ticks);
    }
    EXPECT_LE(timer.GetMilliseconds(), TicksToMS(outerTicks));
    // Milliseconds are whole and rounded down, so the exact time lies up to 1 ms above them: 20.7
    // ms reads as 20, and 20.7 is within 0.51 of 20.5.
    EXPECT_NEAR(timer.GetSeconds() * 1000, timer.GetMilliseconds() + 0.5, 0.51);
    EXPECT_EQ(timer.GetStatistic()->value, 0);

    timer.Start();
    timer.Reset();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.Stop(), 0);
}

struct CountingClock final : FrameClock {
    FrameClock* Acquire() override { return ++references, this; }
    // Counts how often the references reach zero, the moment at which a real counted clock could
    // be destroyed.
    void Release() override { droppedToZero += --references == 0; }
    void Wait() override { ++waits; }

    int references = 0;
    int droppedToZero = 0;
    int waits = 0;
};

void RunFrame(int milliseconds, bool limit = true, bool noWait = false) {
    BeginFrame();
    Sleep(milliseconds);
    LimitFrameRate(limit, noWait);
}

// The limiter cannot be reset, so each test has a process of its own.

TEST(FrameLimiter, WaitsOnlyWithAPresetAFullWindowAndTheCallersConsent) {
    InChildProcess([] {
        CountingClock clock;
        SetCurrentClock(&clock);
        // Setting the clock that is already current must not let its count touch zero on the way,
        // which droppedToZero checks at the end.
        SetCurrentClock(&clock);
        SetTargetFramePeriod(30.0f);
        RunFrame(110);
        const float unlimited = GetLastFrameTime();
        EXPECT_GE(unlimited, 0.109f);

        SetFrameRatePreset(kFrameRate60);
        // The period is set again after the preset. At 30 seconds, a frame that waited by mistake
        // would be obvious.
        SetTargetFramePeriod(30.0f);
        const float start = GetFrameStartTime();
        RunFrame(0, true, true);
        // A busy machine can stretch even an empty frame past the window, so the check applies
        // only if less than 0.1 s has gone by.
        if (GetSecondsSinceStart() - GetFrameStartTime() < 0.1) {
            EXPECT_EQ(GetLastFrameTime(), unlimited) << "Nothing is measured before the window is full";
        }
        EXPECT_GT(GetFrameStartTime(), start);
        RunFrame(110, true, true);
        RunFrame(1, false);
        EXPECT_EQ(clock.waits, 0);

        SetTargetFramePeriod(0.5f);
        // CountingClock::Wait returns at once, yet the frame has to last over 0.5 s after a sleep
        // of 1 ms, so the limiter cannot rely on the clock alone to pass the time.
        RunFrame(1);
        EXPECT_EQ(clock.waits, 1);
        EXPECT_GT(GetLastFrameTime(), 0.5f);
        EXPECT_GT(GetSecondsSinceStart() - GetFrameStartTime(), 0.499);

        EXPECT_EQ(clock.droppedToZero, 0);
        // The clock lives on this stack frame, so the limiter has to let go of it before the
        // lambda returns.
        SetCurrentClock(nullptr);
        EXPECT_EQ(clock.references, 0);
    });
}

TEST(FrameLimiter, PresetsKeepTheirRates) {
    InChildProcess([] {
        SetFrameRatePreset(kFrameRate5000);
        RunFrame(110);
        // Pairs of preset and frames per second. The values 7 and -1 are expected to give the same
        // 240 as preset 1.
        const std::pair<int, float> rates[] = {{0, 100}, {1, 240}, {3, 25},  {4, 30},
                                               {5, 60},  {6, 80},  {7, 240}, {-1, 240}};
        for (const auto& rate : rates) {
            // No frame is too short, and on a busy machine some frame is still on time.
            SetFrameRatePreset(rate.first);
            EXPECT_TRUE(Testing::Eventually([&] {
                RunFrame(0);
                // Time multiplied by rate is the share of the target period. At 100 frames per
                // second the frame must last more than 9.979 ms, and one that is on time stays
                // under 10 ms.
                EXPECT_GT(GetLastFrameTime() * rate.second, 0.9979f);
                return GetLastFrameTime() * rate.second < 1.0f;
            })) << rate.first;
        }
    });
}

TEST(FrameLimiter, AveragesTheLastTwentyIntervalsOnceASecond) {
    InChildProcess([] {
        // Each frame ends between two readings of the time.
        std::vector<std::pair<double, double>> ends;
        while (GetAverageFrameInterval() == 0.0f) {
            BeginFrame();
            // The second frame is far longer than the rest. About fifty short ones follow before
            // the second is over, so it drops out of the last twenty and would spoil an average
            // over all intervals.
            Sleep(ends.size() == 1 ? 500 : 10);
            const double before = GetSecondsSinceStart();
            LimitFrameRate(true, false);
            ends.emplace_back(before, GetSecondsSinceStart());
        }
        EXPECT_GT(ends.back().second - ends.front().first, 0.999);

        const std::size_t count = std::min<std::size_t>(ends.size() - 1, 20);
        // Twenty intervals need twenty-one ends: with 52 ends, the span runs from index 31 to
        // index 51.
        const auto oldest = ends[ends.size() - 1 - count];
        const double sum = GetAverageFrameInterval() * static_cast<double>(count);
        // The shortest possible span goes from the later reading of the oldest end to the earlier
        // reading of the newest. The upper bound swaps the readings.
        EXPECT_GE(sum, ends.back().first - oldest.second - 0.001);
        EXPECT_LE(sum, ends.back().second - oldest.first + 0.001);

        EXPECT_TRUE(Testing::Eventually([] { return RunFrame(0, false), GetLastFrameTime() == 0.00025f; }));
    });
}

} // namespace
} // namespace Zorv
