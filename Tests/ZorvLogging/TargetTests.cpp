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

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <utility>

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

/// Re-opens a target of that kind onto a FIFO without a reader, which waits for one.
template <typename Target>
void ReopenOnAFifoWhileAnotherThreadLogs(const char* path) {
    ASSERT_EQ(mkfifo(path, 0600), 0);
    LogCapture log;
    Target target;
    target.Open(BareLinesTo("old"));
    auto opened = std::async(std::launch::async, [&] { target.Open(BareLinesTo(path)); });
    std::string lines;
    auto logged = std::async(std::launch::async, [&lines] {
        for (int line = 0; line < 30; ++line) {
            Log(kLogWarn, kLogGroupGEN, "line %d", line);
            lines += "line " + std::to_string(line) + "\n";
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
    EXPECT_THAT(log.TakeText(), testing::StartsWith(lines));
    EXPECT_THAT(ReadFile("old"), testing::EndsWith("\n" + lines))
        << "The old file stops taking lines too soon";
}

TEST(LogTargets, AFileOrPipeThatWaitsToOpenHoldsUpNoOneWhoLogs) {
    ReopenOnAFifoWhileAnotherThreadLogs<Logger::FileLogTarget>("file");
    ReopenOnAFifoWhileAnotherThreadLogs<Logger::PipeLogTarget>("pipe");
}

/// Threads that log numbered lines, "thread line", as fast as they can until they are stopped.
class NumberedLines {
public:
    static constexpr int kThreads = 2;
    using Counts = std::array<int, kThreads>;

    NumberedLines() {
        for (int thread = 0; thread < kThreads; ++thread) {
            mThreads.emplace_back([this, thread](const std::stop_token& stop) {
                for (int line = 0; !stop.stop_requested(); ++line) {
                    Log(kLogWarn, kLogGroupGEN, "%d %d", thread, line);
                    mLogged[thread].store(line + 1, std::memory_order_relaxed);
                }
            });
        }
    }

    /// Returns how many lines each thread had logged, once each has logged 100 more: a thread that a busy
    /// machine holds back still gets lines in after the caller's last step.
    Counts WaitForMore() {
        const Counts before = Logged();
        for (int thread = 0; thread < kThreads; ++thread)
            EXPECT_TRUE(Eventually([&] { return mLogged[thread].load() >= before[thread] + 100; }));
        return before;
    }

    /// How many lines each thread logged.
    Counts Stop() {
        for (std::jthread& thread : mThreads) {
            thread.request_stop();
            thread.join();
        }
        return Logged();
    }

private:
    Counts Logged() const {
        Counts counts{};
        for (int thread = 0; thread < kThreads; ++thread)
            counts[thread] = mLogged[thread].load();
        return counts;
    }

    std::array<std::atomic<int>, kThreads> mLogged{};
    std::vector<std::jthread> mThreads;
};

/// What the numbered lines of one thread looked like, read file after file.
struct NumberedRun {
    int first = -1;
    int last = -1;
    int count = 0;
    /// Lines that do not follow the one before them by one: repeated, out of order, or after a gap.
    int breaks = 0;
};

/// Reads the files in turn. Lines that are not numbered, such as greetings, are left to the caller in
/// `others`, one list a file.
struct NumberedFiles {
    std::array<NumberedRun, NumberedLines::kThreads> runs;
    std::vector<std::vector<std::string>> others;

    explicit NumberedFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            std::istringstream text(ReadFile(path));
            std::vector<std::string>& other = others.emplace_back();
            for (std::string line; std::getline(text, line);) {
                int thread = 0;
                int number = 0;
                if (std::sscanf(line.c_str(), "%d %d", &thread, &number) != 2) {
                    other.push_back(line);
                    continue;
                }
                NumberedRun& run = runs.at(thread);
                if (run.count++ == 0)
                    run.first = number;
                else if (number != run.last + 1)
                    ++run.breaks;
                run.last = number;
            }
        }
    }
};

constexpr std::string_view kGreeting = "Logging started";

/// A file target's two kinds of stream, each named for its row.
constexpr std::pair<const char*, uint32> kFileRows[] = {{"unbuffered", 1}, {"buffered", 0}};

/// Re-opens a target of that kind onto 30 files in turn, 10 ms apart, while threads log. The files are
/// named from `row`.
template <typename Target>
void ReopenOntoNewFilesWhileThreadsLog(const std::string& row, uint32 buffering) {
    constexpr int kFiles = 30;
    Logger::FileLogTargetSettings settings = BareLinesTo((row + "-0.log").c_str());
    settings.buffering = buffering;
    Target target;
    target.Open(settings);
    NumberedLines lines;
    std::vector<std::string> paths{settings.path};
    for (int file = 1; file < kFiles; ++file) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        settings.path = paths.emplace_back(row + "-" + std::to_string(file) + ".log");
        target.Open(settings);
        Log(kLogWarn, kLogGroupGEN, "after %d", file);
    }
    lines.WaitForMore();
    const NumberedLines::Counts logged = lines.Stop();
    target.Close();

    const NumberedFiles files(paths);
    for (int thread = 0; thread < NumberedLines::kThreads; ++thread) {
        const NumberedRun& run = files.runs[thread];
        EXPECT_GT(logged[thread], 0);
        EXPECT_EQ(logged[thread] - run.count, 0) << "lines lost of " << logged[thread];
        EXPECT_EQ(run.breaks, 0) << "lines repeated or out of order";
        EXPECT_EQ(run.first, 0);
        EXPECT_EQ(run.last, logged[thread] - 1);
    }
    for (int file = 0; file < kFiles; ++file) {
        const std::vector<std::string>& other = files.others[file];
        ASSERT_FALSE(other.empty()) << paths[file];
        EXPECT_THAT(other[0], testing::StartsWith(kGreeting)) << paths[file];
        // A line logged once Open has returned goes to the new file, never to the old one.
        const std::vector<std::string> after(other.begin() + 1, other.end());
        EXPECT_EQ(after, file == 0 ? std::vector<std::string>{}
                                   : std::vector<std::string>{"after " + std::to_string(file)});
    }
}

TEST(LogTargets, EachLineLandsOnceInTheOldFileOrTheNewWhileTheTargetReopens) {
    for (const auto& [row, buffering] : kFileRows) {
        SCOPED_TRACE(row);
        ReopenOntoNewFilesWhileThreadsLog<Logger::FileLogTarget>(row, buffering);
    }
    SCOPED_TRACE("pipe");
    ReopenOntoNewFilesWhileThreadsLog<Logger::PipeLogTarget>("pipe", 0);
}

/// Re-opens a target of that kind onto the path that it writes, `row`, 30 times 10 ms apart, while threads
/// log.
template <typename Target>
void ReopenOntoItsOwnPathWhileThreadsLog(const char* row, uint32 buffering) {
    constexpr int kRounds = 30;
    Logger::FileLogTargetSettings settings = BareLinesTo(row);
    settings.buffering = buffering;
    Target target;
    target.Open(settings);
    NumberedLines lines;
    int unemptiedRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still on its way to the old file, which the Open empties.
        Log(kLogWarn, kLogGroupGEN, "before %d", round);
        target.Open(settings);
        const std::string text = ReadFile(row);
        if (!text.starts_with(kGreeting) || text.find("before") != std::string::npos)
            ++unemptiedRounds;
    }
    const NumberedLines::Counts afterLastOpen = lines.WaitForMore();
    const NumberedLines::Counts logged = lines.Stop();
    target.Close();

    EXPECT_EQ(unemptiedRounds, 0) << "of " << kRounds << " re-opens left lines of the old stream in the file";
    const NumberedFiles file({row});
    EXPECT_THAT(file.others[0], testing::ElementsAre(testing::StartsWith(kGreeting)));
    for (int thread = 0; thread < NumberedLines::kThreads; ++thread) {
        // Whatever came after the last Open is all there, in order. The line that a thread was logging
        // as the Open returned may have gone to the old stream.
        EXPECT_EQ(file.runs[thread].breaks, 0);
        EXPECT_LE(file.runs[thread].first, afterLastOpen[thread] + 1);
        EXPECT_EQ(file.runs[thread].last, logged[thread] - 1);
    }
}

TEST(LogTargets, ReopeningOntoItsOwnPathEmptiesTheFileOfTheOldStream) {
    for (const auto& [row, buffering] : kFileRows) {
        SCOPED_TRACE(row);
        ReopenOntoItsOwnPathWhileThreadsLog<Logger::FileLogTarget>(row, buffering);
    }
    SCOPED_TRACE("pipe");
    ReopenOntoItsOwnPathWhileThreadsLog<Logger::PipeLogTarget>("pipe", 0);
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
