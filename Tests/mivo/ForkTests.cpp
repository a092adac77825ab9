#include "ForkedChildren.h"
#include "RecordedLog.h"
#include "mivo/Batching/Random.h"
#include "mivo/Batching/SenderThread.h"

#include <gmock/gmock.h>

#include <atomic>

// The locks that a library thread may hold when a host forks without exec. The clusters' own are in
// DeliveryTests.cpp, with a real sender.

namespace mivo::detail {
namespace {

using testing::IsEmpty;

struct SilentLogger : Logger {
    void LogError(const std::string&) override {}
    void LogWarning(const std::string&) override {}
    void LogInfo(const std::string&) override {}
};

struct ForkCase {
    const char* lock;
    std::function<void()> busy;  ///< Takes the lock and lets it go, on another thread, over and over.
    std::function<void()> child; ///< Takes it in a child.
};

TEST(MivoFork, AChildFindsNoLockTakenThatAnotherThreadHeldAtTheFork) {
    constexpr int kForks = 60;
    RegisterLogger(new SilentLogger);
    const ForkCase cases[] = {
        {"the logger registry", [] { logInfo("busy"); }, [] { ResetLogger(); }},
        {"the random source", [] { random_real(0, 1); }, [] { random_real(0, 1); }},
        {"the list of sender threads",
         [] {
             SenderThread thread;
             thread.Start([] {}, [] {});
             thread.Join();
         },
         [] { SenderThread().Running(); }},
    };
    for (const ForkCase& forkCase : cases) {
        SCOPED_TRACE(forkCase.lock);
        // Once before the forks: the first start of a sender registers the fork handler of the thread list.
        forkCase.busy();
        std::atomic<bool> stop = false;
        std::thread busy([&] {
            while (!stop)
                forkCase.busy();
        });
        std::vector<pid_t> children;
        for (int fork = 0; fork < kForks; ++fork)
            children.push_back(ForkAndExit(forkCase.child));
        stop = true;
        busy.join();
        EXPECT_THAT(Reap(children, Clock::now() + std::chrono::seconds(10)), IsEmpty());
    }
    ResetLogger();
}

} // namespace
} // namespace mivo::detail
