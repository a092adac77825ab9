#include "ZorvConcurrency/MultiProcess/Thread.h"

#include "Support/Allocations.h"
#include "Support/Processes.h"
#include "Support/Sanitizers.h"
#include "ZorvConcurrency/MultiProcess/Semaphore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

namespace Zorv {
namespace {

using namespace Testing;

std::unique_ptr<Thread> Start(std::function<void()>& body, const char* name = "Test") {
    const ThreadEntry entry = [](void* argument) { (*static_cast<std::function<void()>*>(argument))(); };
    return std::unique_ptr<Thread>(threadCreate(entry, &body, ThreadParams(name)));
}

TEST(Threads, CarryShortNamesAndTakeNoAsynchronousSignals) {
    for (const auto& [given, expected] :
         {std::pair("FifteenLetters_", "FifteenLetters_"), {"SixteenLetters__", ""}}) {
        char name[16] = "?";
        sigset_t blocked;
        std::function<void()> body = [&] {
            pthread_getname_np(pthread_self(), name, sizeof name);
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        };
        const auto thread = Start(body, given);
        ASSERT_EQ(threadJoin(thread.get()), 0);
        EXPECT_STREQ(name, expected);
        EXPECT_TRUE(sigismember(&blocked, SIGINT) && !sigismember(&blocked, SIGSEGV));
    }
    EXPECT_EQ(ThreadParams("Short", "The long one").Describe(), "Thread name: The long one");
}

TEST(Threads, JoinTimesOutThenSucceedsOnce) {
    Event release(true, false);
    std::promise<Thread*> self;
    std::function<void()> body = [&] {
        EXPECT_EQ(threadJoin(self.get_future().get()), 3);
        release.Wait(-1);
    };
    const auto thread = Start(body);
    self.set_value(thread.get());

    EXPECT_EQ(threadTimedJoin(thread.get(), 20), 1);
    release.Set();
    EXPECT_EQ(threadJoin(thread.get()), 0);
    EXPECT_FALSE(threadIsValid(thread.get()));
    EXPECT_EQ(threadJoin(thread.get()), 2);
    EXPECT_EQ(threadDetach(thread.get()), 2);
    EXPECT_EQ(threadTerminate(thread.get()), 2);
}

TEST(Threads, ADetachedThreadRunsOnAndGoesAway) {
    Event release(true, false);
    ASSERT_TRUE(threadCreateDetached([](void* event) { static_cast<Event*>(event)->Wait(-1); }, &release,
                                     ThreadParams("Detached")));
    EXPECT_TRUE(Eventually([] { return CountThreads("Detached") == 1; }));
    release.Set();
    EXPECT_TRUE(Eventually([] { return CountThreads("Detached") == 0; }));
    release.Reset();
}

TEST(Threads, TerminateUnwindsABlockedThread) {
    Event never(true, false);
    EventMultiWaitable neverEither(true, false);
    Semaphore empty;
    semaphoreCreate(empty, 0);
    std::vector<std::function<void()>> blockers = {
        [&] { never.Wait(-1); },
        [&] { neverEither.Wait(-1); },
        [&] { semaphoreTimedWait(empty, 60'000); },
    };
    // The thread sanitizer stops seeing the locks of a thread that is cancelled in a sleep.
    if (!kThreadSanitizer)
        blockers.emplace_back([] { threadSleep(60'000); });
    for (const auto& block : blockers) {
        // Both before it reaches the wait and, most likely, inside it.
        for (const uint32 headStartMs : {0, 20}) {
            std::atomic<bool> unwound = false;
            std::function<void()> body = [&] {
                const std::shared_ptr<void> onExit(nullptr, [&](void*) { unwound = true; });
                block();
            };
            const auto thread = Start(body);
            threadSleep(headStartMs);
            EXPECT_EQ(threadTerminate(thread.get()), 0);
            EXPECT_EQ(threadTimedJoin(thread.get(), kPatienceMs), 0);
            EXPECT_TRUE(unwound);
        }
    }
    // Neither event still holds a lock or a waiter of the dead threads.
    EXPECT_TRUE(never.Set() && neverEither.Set());
}

TEST(Threads, SleepLastsItsWholeCount) {
    // Whole seconds and the milliseconds beyond them.
    EXPECT_GE(MillisecondsTaken([] { threadSleep(1500); }), 1500);
}

TEST(Threads, CreationSurvivesTheFailureOfAnyAllocation) {
    static constexpr ThreadEntry kNothing = [](void*) {};
    const std::pair<const char*, std::function<bool(AllocationTrap&)>> calls[] = {
        {"threadCreate",
         [](AllocationTrap& trap) {
             const std::unique_ptr<Thread> thread(
                 trap.Armed([] { return threadCreate(kNothing, nullptr, ThreadParams("Allocating")); }));
             return thread && threadJoin(thread.get()) == kThreadSuccess;
         }},
        {"threadCreateDetached",
         [](AllocationTrap& trap) {
             return trap.Armed(
                 [] { return threadCreateDetached(kNothing, nullptr, ThreadParams("Allocating")); });
         }},
        {"semaphoreCreate",
         [](AllocationTrap& trap) {
             Semaphore semaphore;
             trap.Armed([&] { semaphoreCreate(semaphore, 1); });
             return semaphoreTimedWait(semaphore, 0) == kSemaphoreAcquired;
         }},
    };
    for (const auto& [name, attempt] : calls)
        FailEachAllocation(name, attempt);
}

TEST(Threads, ALocalSlotIsNeverZeroEvenWhenTheSystemOffersIt) {
    InChildProcess([] {
        // The test framework or a sanitizer took that key long ago.
        pthread_key_delete(0);
        const ThreadLocalKey key = threadLocalCreate();
        _exit(key == 0 || !threadLocalSet(key, nullptr));
    });
}

TEST(Threads, LocalSlotsHoldAValueForEachThread) {
    const ThreadLocalKey key = threadLocalCreate();
    ASSERT_NE(key, 0u);
    int value = 0;
    const auto get = [&] {
        void* stored = &stored;
        threadLocalGet(key, stored);
        return stored;
    };
    EXPECT_TRUE(threadLocalSet(key, &value));
    EXPECT_FALSE(threadLocalSet(0, &value));
    EXPECT_EQ(get(), &value);
    EXPECT_EQ(std::async(get).get(), nullptr);
    EXPECT_EQ(threadLocalDestroy(key), 0);
}

TEST(Semaphores, CountAndWake) {
    Semaphore semaphore;
    EXPECT_EQ(semaphoreWait(semaphore), 2);
    semaphoreCreate(semaphore, -1);
    EXPECT_EQ(semaphoreSignal(semaphore), 1);

    semaphoreCreate(semaphore, 1);
    EXPECT_EQ(semaphoreTimedWait(semaphore, 0), 0);
    EXPECT_EQ(semaphoreTimedWait(semaphore, 0), 1);
    auto waiter = std::async([&] { return semaphoreWait(semaphore); });
    EXPECT_EQ(semaphoreSignal(semaphore), 0);
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_EQ(semaphoreDestroy(semaphore), 0);
    EXPECT_EQ(semaphoreTimedWait(semaphore, 0), 2);
}

TEST(Semaphores, SignalHandlersNeitherEndNorProlongAWait) {
    Semaphore semaphore;
    semaphoreCreate(semaphore, 0);
    std::signal(SIGUSR1, [](int) {});
    const std::jthread pest([waiter = pthread_self()](const std::stop_token& stop) {
        for (; !stop.stop_requested(); threadSleep(2))
            pthread_kill(waiter, SIGUSR1);
    });
    EXPECT_GE(MillisecondsTaken([&] { EXPECT_EQ(semaphoreTimedWait(semaphore, 100), 1); }), 100);
}

} // namespace
} // namespace Zorv
