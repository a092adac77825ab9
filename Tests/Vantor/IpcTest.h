#pragma once

#include "Support/Files.h"
#include "Support/Processes.h"
#include "Vantor/RawPeer.h"
#include "Vantor/Support/VantorClock.h"
#include "Vantor/Vantor.h"

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace Zorv::Testing {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// A send of this many bytes blocks until the peer reads.
inline constexpr std::size_t kMoreThanBuffersHold = 24 << 20;

/// What other threads have reported, in order.
template <typename Item>
class Inbox {
public:
    void Add(Item item) {
        const std::scoped_lock lock(mMutex);
        mItems.push_back(std::move(item));
    }

    std::size_t Count() const {
        const std::scoped_lock lock(mMutex);
        return mItems.size();
    }

    /// Waits for at least `count` items, then takes all that there are.
    std::vector<Item> Take(std::size_t count = 0) {
        Eventually([&] { return Count() >= count; });
        const std::scoped_lock lock(mMutex);
        return std::exchange(mItems, {});
    }

private:
    mutable std::mutex mMutex;
    std::vector<Item> mItems;
};

/// Stands still until a test moves it, and skips the waits on processes after noting their length.
class TestClock : public VantorClock {
public:
    TimeMS Now() override { return now; }
    uint32 MsUntilNextSecond() override { return 2; }
    uint32 ProcessWaitMs(uint32 nominalMs) override {
        waits.Add(nominalMs);
        return waitsAreReal ? nominalMs : 0;
    }

    void Advance(int seconds) { now += seconds * 1000; }

    std::atomic<TimeMS> now = 1'700'000'000'000;
    std::atomic<bool> waitsAreReal = false;
    Inbox<uint32> waits;
};

/// Runs with the log on and a TestClock, and checks that no thread of the IPC is left at the end.
class IpcTest : public testing::Test {
protected:
    IpcTest() {
        VantorClock::Set(&clock);
        Vantor_Init("test");
        TakeLog();
    }

    ~IpcTest() override {
        EXPECT_TRUE(Eventually([] { return CountConnectionThreads() + CountThreads("VantorServer") == 0; }));
        Vantor_Remove();
        VantorClock::Set(nullptr);
    }

    static int CountConnectionThreads() {
        return CountThreads("VantorAgent") + CountThreads("VantorHeartBt");
    }

    /// What was logged since the last call.
    std::string TakeLog() {
        const std::string log = ReadFile(kLogPath);
        return log.substr(std::exchange(mLogTaken, log.size()));
    }

    bool EventuallyLogs(const std::string& text) const {
        return Eventually([&] { return ReadFile(kLogPath).find(text, mLogTaken) != std::string::npos; });
    }

    static inline TestClock sClock;
    TestClock& clock = Rewind(sClock);

private:
    static constexpr const char* kLogPath = "Logs/Vantor Logs/vantor-test.log";

    static TestClock& Rewind(TestClock& clock) {
        clock.waitsAreReal = false;
        clock.waits.Take();
        return clock;
    }

    std::size_t mLogTaken = 0;
};

} // namespace Zorv::Testing
