/*
 * Compares the logging path with spdlog and the allocation functions with the C library's. OurLog
 * and TheirLog each set up a log file for one run, and the two LogLine overloads send the same
 * message to either side. The delivery check counts heap allocations through the memory hooks
 * instead of taking times.
 */
#include "Support/Scoreboard.h"
#include "ZorvLogging/Targets/FileLogTarget.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

namespace Zorv::Bench {
namespace {

void LogLine(LogLevel level, int frame) {
    Log(level, kLogGroupGEN, "Frame %d of %s took too long", frame, "arena");
}

void LogLine(spdlog::logger& logger, spdlog::level::level_enum level, int frame) {
    logger.log(level, "Frame {} of {} took too long", frame, "arena");
}

/// Both write lines such as "2026-03-01T09:05:07.000|   WARN| GEN| Frame 7 of arena took too long".
struct OurLog {
    OurLog() {
        Logger::FileLogTargetSettings settings;
        settings.path = "ours.log";
        target.Open(settings);
    }
    Logger::FileLogTarget target;
};

struct TheirLog {
    TheirLog() {
        logger.set_pattern("%Y-%m-%dT%H:%M:%S.%e| %6!l| %n| %v");
        // info lies below warn, so the same logger drops the info lines and writes the warn lines.
        logger.set_level(spdlog::level::warn);
        // Flushes after each line that passes the level; otherwise spdlog would gain from the
        // stdio buffer.
        logger.flush_on(spdlog::level::trace);
    }
    spdlog::logger logger{"GEN", std::make_shared<spdlog::sinks::basic_file_sink_mt>("theirs.log", true)};
};

void CompareLogging(Scoreboard& board, const char* title, LogLevel ours, spdlog::level::level_enum theirs,
                    Target target) {
    board.Compare(title,
                  {"Zorv",
                   [=](benchmark::State& state) {
                       const OurLog log;
                       int frame = 0;
                       for (auto _ : state)
                           LogLine(ours, ++frame);
                   }},
                  {"spdlog",
                   [=](benchmark::State& state) {
                       TheirLog log;
                       int frame = 0;
                       for (auto _ : state)
                           LogLine(log.logger, theirs, ++frame);
                   }},
                  target);
}

void CountDeliveryAllocations(Scoreboard& board) {
    // Opened before the hooks are set, so that what opening it allocates is not counted.
    const OurLog log;
    long allocations = 0;
    const AllocHook count = [](uint_size size, void* counter) {
        ++*static_cast<long*>(counter);
        return SystemMalloc(size);
    };
    SetMemoryHooks(count, nullptr, nullptr, nullptr, &allocations);
    for (int frame = 0; frame < 10'000; ++frame)
        LogLine(kLogWarn, frame);
    // The hook writes through a pointer to the local counter, so it must be gone before this
    // function returns.
    ClearMemoryHooks();
    board.RecordLimit("10,000 lines delivered", {"Zorv", static_cast<double>(allocations), "allocations"}, 0);
}

// As template arguments the functions are known at compile time, so no call through a stored
// pointer adds to the cost.
template <auto kAllocate, auto kFree>
void AllocateAndFree(benchmark::State& state) {
    for (auto _ : state) {
        void* block = kAllocate(64);
        // Makes the block count as used, or the compiler could drop the whole pair of calls.
        benchmark::DoNotOptimize(block);
        kFree(block);
    }
}

} // namespace

void RunComparisons(Scoreboard& board) {
    CompareLogging(board, "Dropped message", kLogOkay, spdlog::level::info, Target::CostAtMost(1));
    CompareLogging(board, "Line to an unbuffered file", kLogWarn, spdlog::level::warn,
                   Target::CostAtMost(1.1));
    CountDeliveryAllocations(board);
    board.Compare("Allocate and free 64 bytes", {"std_malloc", AllocateAndFree<std_malloc, std_free>},
                  {"malloc", AllocateAndFree<std::malloc, std::free>}, Target::CostAtMost(1.15));
}

} // namespace Zorv::Bench
