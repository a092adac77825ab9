/*
 * Tests the mutex, both event classes and waiting for several events at once, mostly with real
 * threads. A wait gives 0 or the index of the event taken, 258 on timeout, 128 when another thread
 * took the signal, and -1 on failure. Some tests depend on timing and either repeat an attempt or
 * hand signals back and forth to get a firm result. The last test makes allocations fail and
 * checks that no signal is lost.
 */
#include "Support/Allocations.h"
#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/SyncObjects/EventMultiWaitable.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace Zorv {
namespace {

TEST(Mutex, IsRecursiveOnlyWhenAsked) {
    for (const bool recursive : {false, true}) {
        const MutexPtr_t mutex = Mutex::Create(recursive);
        const std::scoped_lock lock(*mutex);
        // The second lock is tried on the thread that already holds the mutex, so it succeeds only
        // for a recursive one. The temporary gives it back at once.
        EXPECT_EQ(std::unique_lock(*mutex, std::try_to_lock).owns_lock(), recursive);
        EXPECT_FALSE(std::async([&] { return mutex->TryLock(); }).get());
    }
}

template <typename T>
class Events : public testing::Test {};
using EventTypes = testing::Types<Event, EventMultiWaitable>;
TYPED_TEST_SUITE(Events, EventTypes);

TYPED_TEST(Events, ManualResetStaysSetAndReleasesEveryone) {
    const auto event = TypeParam::Create(true, false);
    EXPECT_GE(Testing::MillisecondsTaken([&] { EXPECT_EQ(event->Wait(30), 258); }), 30);
    // Only -1 means waiting without limit; another negative timeout is an error.
    EXPECT_EQ(event->Wait(-2), -1);

    auto first = std::async([&] { return event->Wait(-1); });
    auto second = std::async([&] { return event->Wait(-1); });
    EXPECT_TRUE(event->Set());
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
    EXPECT_EQ(event->Wait(0), 0);
    event->Reset();
    EXPECT_EQ(event->Wait(0), 258);
}

TYPED_TEST(Events, OneSetOfAnAutoResetEventReleasesOneWaiter) {
    constexpr int kSets = 2000;
    TypeParam event(false, false);
    // Confirms each release before the next Set. Two sets with no wait between them would merge
    // into one signal, and the count would fall short of 2000.
    Event taken(false, false);
    std::atomic<int> releases = 0;
    {
        // Leaving this block stops and joins the threads, so the count is final when it is
        // compared and the events outlive their users.
        std::vector<std::jthread> waiters;
        for (int i = 0; i < 4; ++i) {
            waiters.emplace_back([&](const std::stop_token& stop) {
                while (!stop.stop_requested()) {
                    // The short timeout lets an idle waiter notice the stop request.
                    if (event.Wait(20) == 0) {
                        ++releases;
                        taken.Set();
                    }
                }
            });
        }
        for (int i = 0; i < kSets; ++i) {
            event.Set();
            ASSERT_EQ(taken.Wait(Testing::kPatienceMs), 0);
        }
    }
    EXPECT_EQ(releases, kSets);
}

class MultiWait : public testing::Test {
protected:
    int Wait(bool all, int timeoutMs) { return WaitForMultipleEvents(3, mEvents, all, timeoutMs); }

    const std::shared_ptr<EventMultiWaitable> mEvents[3] = {EventMultiWaitable::Create(false, false),
                                                            EventMultiWaitable::Create(false, false),
                                                            EventMultiWaitable::Create(false, false)};
};

TEST_F(MultiWait, AnyTakesOnlyTheFirstSignalled) {
    mEvents[2]->Set();
    mEvents[1]->Set();
    // The lowest index wins, not the earliest set. Event 2 keeps its signal for the next wait.
    EXPECT_EQ(Wait(false, 0), 1);
    EXPECT_EQ(Wait(false, 0), 2);
    EXPECT_EQ(Wait(false, 10), 258);

    auto waiter = std::async([&] { return Wait(false, -1); });
    mEvents[2]->Set();
    EXPECT_EQ(waiter.get(), 2);

    // The result 128 stands for none, so no more events than that can be told apart.
    std::vector<std::shared_ptr<EventMultiWaitable>> many(129);
    for (auto& event : many)
        event = EventMultiWaitable::Create(true, true);
    EXPECT_EQ(WaitForMultipleEvents(129, many.data(), false, 0), -1);
    // 128 events are the most a wait accepts; their indexes end at 127, just below the special
    // result.
    EXPECT_EQ(WaitForMultipleEvents(128, many.data() + 1, false, 0), 0);
}

TEST_F(MultiWait, AnyReportsASignalThatAnotherThreadTook) {
    const auto race = [&] {
        auto first = std::async([&] { return Wait(false, 50); });
        auto second = std::async([&] { return Wait(false, 50); });
        // Gives both threads time to start waiting, so that the one signal can wake both.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mEvents[0]->Set();
        const int results[] = {first.get(), second.get()};
        // The sum is 0 only if both waits returned index 0, which one auto-reset signal must never
        // allow.
        EXPECT_NE(results[0] + results[1], 0) << "Both took the one signal";
        // Clears a signal that neither thread took, so it can't spoil the next attempt.
        mEvents[0]->Reset();
        return results[0] + results[1] == 0 + 128;
    };
    // The loser may also just time out, which gives 258 in place of 128, so the race is repeated
    // until the wanted outcome appears.
    EXPECT_TRUE(Testing::Eventually(race));
}

TEST_F(MultiWait, AllTakesTheEventsInTurn) {
    EXPECT_EQ(WaitForMultipleEvents(0, nullptr, true, -1), 0);
    mEvents[0]->Set();
    mEvents[2]->Set();
    EXPECT_EQ(Wait(true, 10), 258);
    // The failed wait took event 0 before it timed out on event 1 and didn't give it back. Event 2
    // was not reached and is still set, so setting 1 and 0 completes the next wait.
    EXPECT_EQ(mEvents[0]->Wait(0), 258);

    auto waiter = std::async([&] { return Wait(true, -1); });
    mEvents[1]->Set();
    mEvents[0]->Set();
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_EQ(Wait(false, 0), 258);
}

template <typename EventType>
bool CreateEvent(Testing::AllocationTrap& trap) {
    // Only the creation runs with the trap armed. A null result counts as an attempt that failed
    // cleanly; otherwise the event must work and start out set.
    const auto event = trap.Armed([] { return EventType::Create(false, true); });
    return event && event->Wait(0) == kWaitSignalled;
}

TEST(SyncObjects, SurviveTheFailureOfAnyAllocation) {
    const std::pair<const char*, std::function<bool(Testing::AllocationTrap&)>> calls[] = {
        {"Event::Create", CreateEvent<Event>},
        {"EventMultiWaitable::Create", CreateEvent<EventMultiWaitable>},
        {"waiting for any",
         [](Testing::AllocationTrap& trap) {
             const std::shared_ptr<EventMultiWaitable> events[] = {EventMultiWaitable::Create(false, false),
                                                                   EventMultiWaitable::Create(false, true),
                                                                   EventMultiWaitable::Create(false, true)};
             // The events are made outside the trap, so a failure can only hit the wait itself.
             // Event 1 is the first one set, which makes 1 the result of a wait that succeeds.
             const int taken = trap.Armed([&] { return WaitForMultipleEvents(3, events, false, 0); });
             if (taken != 1) {
                 EXPECT_EQ(taken, kWaitFailed);
                 EXPECT_EQ(events[1]->Wait(0), kWaitSignalled) << "A failed wait took the signal";
             }
             // Wakes any waiter that a failed wait left behind.
             events[0]->Set();
             return taken == 1;
         }},
    };
    for (const auto& [name, attempt] : calls)
        Testing::FailEachAllocation(name, attempt);
}

} // namespace
} // namespace Zorv
