#include "ZorvConcurrency/MultiProcess/ThreadPool.h"

#include "Support/Processes.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace Zorv {
namespace {

using namespace Testing;

TEST(ConcurrentQueue, PopsInOrderAndThenTimesOut) {
    ConcurrentQueue<std::unique_ptr<char>> queue;
    queue.Push(std::make_unique<char>('a'));
    queue.Push(std::make_unique<char>('b'));
    queue.PushFront(std::make_unique<char>('c'));
    for (const char expected : {'c', 'a', 'b'})
        EXPECT_EQ(*queue.Pop(0).Right(), expected);
    EXPECT_GE(MillisecondsTaken([&] { EXPECT_TRUE(queue.Pop(30).IsLeft()); }), 29);
}

TEST(ConcurrentQueue, GivesEachItemToExactlyOneConsumer) {
    constexpr int kPairs = 4;
    constexpr int kItemsEach = 2000;
    ConcurrentQueue<int> queue;
    std::vector<int> timesSeen(kPairs * kItemsEach);
    {
        std::vector<std::jthread> threads;
        for (int pair = 0; pair < kPairs; ++pair) {
            threads.emplace_back([&] {
                for (int i = 0; i < kItemsEach; ++i)
                    ++timesSeen[queue.Pop(kWaitForever).Right()];
            });
            threads.emplace_back([&, pair] {
                for (int i = 0; i < kItemsEach; ++i)
                    pair % 2 ? queue.Push(pair * kItemsEach + i) : queue.PushFront(pair * kItemsEach + i);
            });
        }
    }
    EXPECT_EQ(std::ranges::count(timesSeen, 1), kPairs * kItemsEach);
}

TEST(ThreadPool, ShutdownRunsAllQueuedWorkAndShutdownNowOnlyWhatHasBegun) {
    constexpr int kWorkers = 3;
    for (const auto& [shutDown, expectedRuns] :
         {std::pair(&ThreadPool::Shutdown, 100), {&ThreadPool::ShutdownNow, kWorkers}}) {
        ASSERT_TRUE(Eventually([] { return CountThreads("ThreadPool") == 0; }));
        ThreadPool pool(kWorkers);
        EventMultiWaitable release(true, false);
        std::atomic<int> runs = 0;
        const auto work = [&] {
            ++runs;
            release.Wait(-1);
        };
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(pool.Schedule(work), 0);
        EXPECT_TRUE(Eventually([&] { return runs == kWorkers; }));
        EXPECT_EQ(CountThreads("ThreadPool"), kWorkers);

        EXPECT_EQ((pool.*shutDown)(), 0);
        EXPECT_EQ(pool.Shutdown(), 1);
        EXPECT_EQ(pool.ShutdownNow(), 1);
        EXPECT_EQ(pool.Schedule(work), 1);
        EXPECT_EQ(pool.Join(0), 1);
        EXPECT_GE(MillisecondsTaken([&] { EXPECT_EQ(pool.Join(30), 1); }), 29);

        release.Set();
        EXPECT_EQ(pool.Join(kWaitForever), 0);
        EXPECT_EQ(runs, expectedRuns);
    }
}

TEST(ThreadPool, AWorkerMayScheduleAndShutDownButNotJoin) {
    ThreadPool pool(2);
    std::promise<int> joined;
    pool.Schedule([&] {
        pool.Schedule([&] { joined.set_value(pool.Join(kWaitForever)); });
        pool.Shutdown();
    });
    EXPECT_EQ(pool.Join(kWaitForever), 0);
    EXPECT_EQ(joined.get_future().get(), 2);
}

TEST(ThreadPool, AssertsItsContract) {
    EXPECT_DEATH(ThreadPool(0).Schedule({}), "Expression: work");
    EXPECT_DEATH(ThreadPool(1), "You must Shutdown and Join the ThreadPool before destruction");
}

} // namespace
} // namespace Zorv
