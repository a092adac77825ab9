#include "Support/Allocations.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "Support/Sanitizers.h"
#include "ZorvConcurrency/MultiProcess/Thread.h"
#include "ZorvLogging/Targets/FileLogTarget.h"
#include "ZorvLogging/Targets/PipeLogTarget.h"
#include "ZorvPlatform/Descriptor.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <fcntl.h>

namespace Zorv {
namespace {

using namespace Testing;
using testing::MatchesRegex;

Logger::FileLogTargetSettings BareLinesTo(const char* path) {
    Logger::FileLogTargetSettings settings;
    settings.path = path;
    settings.format = "#M";
    return settings;
}

TEST(LogTargets, FiltersApplyThroughTheTable) {
    Logger::BufferLogTarget target;
    target.Open({.format = "#M"});
    IZorvLogTarget* table = Logger::FindTarget("LogTarget");
    table->SetLevel(table, kLogError);
    table->SetGroups(table, kLogGroupNET | kLogGroupGEN, kLogGroupGEN);
    EXPECT_EQ(table->GetIncludedGroups(table), kLogGroupNET);
    Log(kLogWarn, kLogGroupNET, "too low");
    Log(kLogError, kLogGroupNET | kLogGroupGEN, "excluded");
    Log(kLogError, kLogGroupMEM, "not included");
    Log(kLogError, kLogGroupNET | kLogGroupMEM, "taken");

    std::vector<Logger::BufferLogEntry> entries;
    target.TakeEntries(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, kLogError);
    EXPECT_EQ(entries[0].text, "taken\n");
    Log(kLogError, kLogGroupNET, "dropped by Close");
    target.Close();
    target.TakeEntries(entries);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(table->IsRegistered(table));
}

TEST(LogTargets, StandardOutputTakesTheGeneralGroupOnceRegistered) {
    IZorvLogTarget* table = Logger::GetStdOutTarget();
    testing::internal::CaptureStdout();
    Log(kLogWarn, kLogGroupGEN, "not registered");
    table->Register(table);
    table->Register(table);
    Log(kLogWarn, kLogGroupGEN | kLogGroupDBG, "excluded");
    Log(kLogWarn, kLogGroupNET, "not included");
    Log(kLogWarn, kLogGroupGEN, "once");
    table->Unregister(table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "once\n");
}

TEST(LogTargets, FileIsNamedFromTheTimeAndWrittenAtOnceWithoutAllocating) {
    Logger::FileLogTarget target;
    target.Open(BareLinesTo("logs\\#D_#D.txt"));
    EXPECT_FALSE(target.IsOpen() || target.IsRegistered());

    std::filesystem::create_directory("logs");
    target.Open(BareLinesTo("logs\\#D_#D.txt"));
    const std::string path = target.GetPath();
    EXPECT_THAT(path, MatchesRegex("logs/[0-9]{4}-..-..T..-..-.._#D.txt"));
    EXPECT_EQ(Logger::FindTarget(path.substr(5).c_str()), &target);
    {
        const AllocationWatch watch;
        Log(kLogWarn, kLogGroupGEN, "line %d", 1);
        EXPECT_EQ(watch.allocations, 0);
    }
    EXPECT_THAT(ReadFile(path), MatchesRegex("Logging started at [0-9]{4}-..-..T..:..:..\\.000\nline 1\n"));
    target.Close();
    EXPECT_STREQ(target.GetName(), "");
}

TEST(LogTargets, BufferedFileReplacesItsPredecessorAndWaitsForAFlush) {
    WriteFile("log", "yesterday\n");
    Logger::FileLogTargetSettings settings = BareLinesTo("log");
    settings.buffering = 0;
    Logger::FileLogTarget target;
    target.Open(settings);
    Log(kLogWarn, kLogGroupGEN, "today");
    EXPECT_THAT(ReadFile("log"), MatchesRegex("Logging started at [^\n]*\n"));
    target.Flush();
    EXPECT_THAT(ReadFile("log"), testing::EndsWith("\ntoday\n"));
}

TEST(LogTargets, PipeOutlivesItsReader) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    Platform::UniqueDescriptor reader(open("pipe", O_RDONLY | O_NONBLOCK));
    Logger::PipeLogTarget target;
    target.Open(BareLinesTo("pipe"));
    Log(kLogWarn, kLogGroupGEN, "heard");
    char text[64] = "";
    EXPECT_GT(read(reader.Get(), text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "Logging started.\nheard\n");

    reader.Reset();
    Log(kLogWarn, kLogGroupGEN, "unheard");
    target.Close();
}

/// Opens a target of that kind on a FIFO without a reader, which waits for one.
template <typename Target>
void OpenOnAFifoWhileAnotherThreadLogs(const char* path) {
    ASSERT_EQ(mkfifo(path, 0600), 0);
    LogCapture log;
    Target target;
    auto opened = std::async(std::launch::async, [&] { target.Open(BareLinesTo(path)); });
    auto logged = std::async(std::launch::async, [] {
        for (int line = 0; line < 30; ++line) {
            Log(kLogWarn, kLogGroupGEN, "line %d", line);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool isLogging = logged.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(isLogging) << "An open that waits for a reader holds up the threads that log";
    EXPECT_EQ(opened.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    const Platform::UniqueDescriptor reader(open(path, O_RDONLY | O_NONBLOCK));
    opened.get();
    logged.get();
    EXPECT_TRUE(target.IsOpen());
    EXPECT_THAT(log.TakeText(), testing::StartsWith("line 0\nline 1\n"));
}

TEST(LogTargets, AFileOrPipeThatWaitsToOpenHoldsUpNoOneWhoLogs) {
    OpenOnAFifoWhileAnotherThreadLogs<Logger::FileLogTarget>("file");
    OpenOnAFifoWhileAnotherThreadLogs<Logger::PipeLogTarget>("pipe");
}

TEST(LogTargets, AThreadTerminatedInsideAWriteLeavesTheLoggerUsable) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "The address sanitizer keeps the guard zones of frames that a cancellation unwinds";
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    Platform::UniqueDescriptor idleReader(open("pipe", O_RDONLY | O_NONBLOCK));
    LogCapture log;
    Logger::PipeLogTarget target;
    target.Open(BareLinesTo("pipe"));
    const ThreadEntry flood = [](void*) {
        for (;;)
            Log(kLogWarn, kLogGroupGEN, "%4000d", 1);
    };
    const std::unique_ptr<Thread> thread(threadCreate(flood, nullptr, ThreadParams("Flood")));
    EXPECT_EQ(threadTerminate(thread.get()), 0);
    ASSERT_EQ(threadTimedJoin(thread.get(), kPatienceMs), 0);

    idleReader.Reset();
    Log(kLogWarn, kLogGroupGEN, "afterwards");
    EXPECT_THAT(log.TakeText(), testing::EndsWith("1\nafterwards\n"));
}

TEST(LogTargets, PipeOpensOnDemandAndLeavesWhenItCannot) {
    Logger::PipeLogTarget target;
    target.Register();
    Log(kLogWarn, kLogGroupGEN, "default");
    EXPECT_THAT(ReadFile(R"(\\.\pipe\LogPipe)"), testing::EndsWith("|   WARN| GEN| default\n"));

    target.Open(BareLinesTo("missing/pipe"));
    EXPECT_FALSE(target.IsRegistered());
    target.Register();
    LogCapture later;
    Log(kLogWarn, kLogGroupGEN, "once");
    EXPECT_FALSE(target.IsRegistered());
    EXPECT_EQ(later.TakeText(), "once\n");
}

TEST(LogTargets, EightThreadsLoseNoLineWhileTargetsComeAndGo) {
    constexpr int kThreads = 8;
    constexpr int kLines = 1500;
    Logger::FileLogTarget steady;
    steady.Open(BareLinesTo("steady"));
    {
        const std::jthread churn([](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                Logger::FileLogTarget file;
                Logger::PipeLogTarget pipe;
                Logger::BufferLogTarget buffer;
                file.Open(BareLinesTo("file"));
                pipe.Open(BareLinesTo("pipe"));
                buffer.Open({});
                buffer.Open({});
                file.Close();
            }
        });
        std::vector<std::jthread> writers;
        for (int thread = 0; thread < kThreads; ++thread) {
            writers.emplace_back([thread] {
                for (int line = 0; line < kLines; ++line)
                    Log(kLogWarn, kLogGroupGEN, "%d %d", thread, line);
            });
        }
    }

    std::istringstream lines(ReadFile("steady"));
    std::string line;
    std::getline(lines, line);
    std::vector<int> next(kThreads);
    while (std::getline(lines, line)) {
        const std::size_t thread = std::stoul(line);
        ASSERT_EQ(line, std::to_string(thread) + " " + std::to_string(next.at(thread)++));
    }
    EXPECT_THAT(next, testing::Each(kLines));
}

} // namespace
} // namespace Zorv
