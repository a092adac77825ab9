/*
 * Reads a monotonic tick counter and the system's wall clock, and turns wall-clock times into
 * local or UTC text. Elapsed time is the counter less a shared start tick, which InitTimebase
 * moves. The local-time functions share one calendar conversion that follows changes of the TZ
 * variable.
 */
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include "ZorvPlatform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

namespace Zorv {
namespace {

constexpr uint64 kMsPerSecond = 1000;

std::atomic<uint64>& StartTick() {
    static std::atomic<uint64> tick = GetTicks();
    return tick;
}

uint64 TicksSinceStart() {
    // The start is read first, so that it cannot lie after the present.
    const uint64 start = StartTick();
    return GetTicks() - start;
}

std::tm LocalCalendarTime() {
    const auto now = static_cast<std::time_t>(GetSystemTimeMS() / kMsPerSecond);
    std::tm calendar{};

    // tzset notices a change of TZ. While that is unset it allocates on every call, so it is left out.
    static constinit std::mutex zoneMutex;
    static constinit bool hadZone = false;
    const std::scoped_lock lock(zoneMutex);
    const bool hasZone = std::getenv("TZ") != nullptr;
    // The exchange yields the previous state, so tzset also runs once after TZ is removed and the
    // old zone does not linger.
    if (std::exchange(hadZone, hasZone) || hasZone)
        tzset();
    localtime_r(&now, &calendar);
    return calendar;
}

} // namespace

void InitTimebase() {
    StartTick() = GetTicks();
}

double GetSecondsSinceStart() {
    return static_cast<double>(TicksSinceStart()) / static_cast<double>(GetTicksPerSecond());
}

TimeMS GetMonotonicTimeMS() {
    static std::atomic<TimeMS> latest = 0;
    const TimeMS now = TicksToMS(TicksSinceStart());
    TimeMS seen = latest;
    // A failed exchange reloads seen, and the loop ends once another thread has stored a time at
    // least as late. With latest at 5000 and now at 20 after a restart, nothing is stored and 5000
    // is returned.
    while (seen < now && !latest.compare_exchange_weak(seen, now)) {
    }
    return std::max(seen, now);
}

uint64 GetTicks() {
    return Platform::ReadTickCounter();
}

uint64 GetTicksPerSecond() {
    return Platform::TickFrequency();
}

TimeMS TicksToMS(uint64 ticks) {
    // Whole seconds first: nanoseconds times 1,000 overflow after 213 days.
    const uint64 frequency = GetTicksPerSecond();
    // At 1,000,000,000 ticks a second, 2,500,000,000 ticks give 2 * 1000 + 500 = 2500.
    return ticks / frequency * kMsPerSecond + ticks % frequency * kMsPerSecond / frequency;
}

TimeMS GetSystemTimeMS() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<TimeMS>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void GetLocalDateTime(DateTime& out) {
    const std::tm now = LocalCalendarTime();
    // tm_year counts from 1900 and tm_mon from 0: 114 and 4 become 2014 and 5.
    out = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, 0};
}

void GetFileTimestamp(std::string& out) {
    const std::tm now = LocalCalendarTime();
    char text[50];
    out.assign(text, std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S_", &now));
}

std::string FormatISO8601(uint32 seconds) {
    // kMsPerSecond is 64 bits wide, so the product cannot overflow.
    return FormatISO8601MS(seconds * kMsPerSecond);
}

std::string FormatISO8601MS(TimeMS ms) {
    const auto seconds = static_cast<std::time_t>(ms / kMsPerSecond);
    std::tm calendar{};
    if (!gmtime_r(&seconds, &calendar))
        return {};
    char text[32];
    return {text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &calendar)};
}

} // namespace Zorv
