#include "mivo/Logger.h"

#include "RecordedLog.h"
#include "Support/Allocations.h"

#include <gmock/gmock.h>

#include <latch>
#include <thread>

namespace mivo::detail {
namespace {

using testing::ElementsAre;

/// Runs a hook inside LogInfo and tells when it is deleted.
struct WatchedLogger : DefaultLogger {
    explicit WatchedLogger(std::atomic<bool>& flag) : deleted(flag) {}
    ~WatchedLogger() override { deleted = true; }
    void LogInfo(const std::string&) override { whileLogging(); }

    std::atomic<bool>& deleted;
    std::function<void()> whileLogging;
};

TEST(MivoLogger, OnlyCheckLoggerKeepsTheRegisteredLogger) {
    for (const auto replace : {ResetLogger, CleanupLogger}) {
        RecordedLog log;
        CheckLogger();
        logError("e");
        logWarning("w");
        logInfo("100%");
        EXPECT_THAT(log.Take(), ElementsAre("E e", "W w", "I 100%"));

        replace();
        EXPECT_TRUE(log.WasReleased());
        testing::internal::CaptureStdout();
        logWarning("default");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "default\n");
    }
}

TEST(MivoLogger, AReplacedLoggerOutlivesTheCallInProgress) {
    std::atomic<bool> deleted = false;
    std::latch entered(1);
    std::latch replaced(1);
    auto* logger = new WatchedLogger(deleted);
    logger->whileLogging = [&] {
        entered.count_down();
        replaced.wait();
    };
    RegisterLogger(logger);

    std::thread caller([] { logInfo("slow"); });
    entered.wait();
    ResetLogger();
    EXPECT_FALSE(deleted);
    replaced.count_down();
    caller.join();
    EXPECT_TRUE(deleted);
}

TEST(MivoLogger, WithoutMemoryTheNewLoggerIsDeletedAndTheOldOneStays) {
    RecordedLog log;
    std::atomic<bool> deleted = false;
    auto* logger = new WatchedLogger(deleted);
    {
        Zorv::Testing::AllocationWatch watch;
        watch.failAt = 1;
        EXPECT_THROW(RegisterLogger(logger), std::bad_alloc);
    }
    EXPECT_TRUE(deleted);
    logInfo("still here");
    EXPECT_THAT(log.Take(), ElementsAre("I still here"));
}

} // namespace
} // namespace mivo::detail
