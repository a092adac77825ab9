#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include <gtest/gtest.h>

#include <thread>

namespace Zorv {
namespace {

TEST(Time, UtcStampsDropTheMilliseconds) {
    EXPECT_EQ(FormatISO8601(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(FormatISO8601MS(1999), "1970-01-01T00:00:01Z");
    EXPECT_EQ(FormatISO8601(UINT32_MAX), "2106-02-07T06:28:15Z");
}

TEST(Time, YearsOfTicksDoNotOverflow) {
    constexpr uint64 kSeconds = uint64{100} * 365 * 24 * 3600;
    EXPECT_EQ(TicksToMS(kSeconds * GetTicksPerSecond() + GetTicksPerSecond() / 4), kSeconds * 1000 + 250);
}

TEST(Time, MonotonicClockAdvances) {
    const TimeMS start = GetMonotonicTimeMS();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(GetSecondsSinceStart(), 0.03);
    EXPECT_GE(GetMonotonicTimeMS(), start + 29);
}

TEST(Time, ALateTimebaseHoldsTheMonotonicClockUntilItCatchesUp) {
    // A new start stays for the rest of the process, so it is made in a child.
    Testing::InChildProcess([] {
        ASSERT_TRUE(Testing::Eventually([] { return GetMonotonicTimeMS() >= 500; }));
        const TimeMS held = GetMonotonicTimeMS();
        InitTimebase();
        EXPECT_LT(GetSecondsSinceStart() * 1000, static_cast<double>(held));

        bool stood = false;
        EXPECT_TRUE(Testing::Eventually([&] {
            const TimeMS now = GetMonotonicTimeMS();
            const double counted = GetSecondsSinceStart() * 1000;
            EXPECT_GE(now, held);
            if (now == held) {
                stood = true;
                return false;
            }
            // It moves on only once the count from the new start has reached it.
            EXPECT_GE(counted, static_cast<double>(now));
            return now > held + 50;
        }));
        EXPECT_TRUE(stood);
    });
}

TEST(Time, LocalTimeFollowsTheZone) {
    Testing::InChildProcess([] {
        setenv("TZ", "FAR-13:30", 1);
        EXPECT_TRUE(Testing::Eventually([] {
            DateTime now;
            std::string stamp;
            GetLocalDateTime(now);
            GetFileTimestamp(stamp);
            char numbers[80];
            std::snprintf(numbers, sizeof numbers, "%d-%02d-%02d_%02d-%02d-%02d_", now.year, now.month,
                          now.day, now.hour, now.minute, now.second);
            return stamp == numbers && stamp + "\n" == Testing::RunCommand("date +%F_%H-%M-%S_");
        }));
    });
}

} // namespace
} // namespace Zorv
