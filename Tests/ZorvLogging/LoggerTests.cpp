#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "ZorvLogging/StatRegistry.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <gmock/gmock.h>

#include <thread>

namespace Zorv {
namespace {

using namespace Testing;
using testing::ElementsAre;

uint64 Statistic(const char* name) {
    uint64 value = 0;
    StatRegistry::GetInstance()->GetValue(&value, name);
    return value;
}

/// A target that runs a function for each record.
class ScriptedTarget : public Logger::LogTarget {
public:
    explicit ScriptedTarget(std::function<void(ScriptedTarget&, const LogRecord&)> script)
        : mScript(std::move(script)) {
        Register();
    }
    bool Write(const LogRecord* record) override {
        mScript(*this, *record);
        return true;
    }

private:
    std::function<void(ScriptedTarget&, const LogRecord&)> mScript;
};

TEST(Logger, DefaultsSendWarningsOfTheDebugGroupToStandardError) {
    const uint64 warnings = Statistic("Logging.Warnings");
    const uint64 errors = Statistic("Logging.Errors");
    testing::internal::CaptureStderr();
    Log(kLogOkay, kLogGroupDBG, "too low");
    Log(kLogWarn, kLogGroupDBG | kLogGroupXTR, "excluded by the logger");
    Log(kLogError, kLogGroupDBG | kLogGroupGEN, "excluded by the target");
    Log(kLogError, kLogGroupNET, "not included by the target");
    Log(kLogWarn, kLogGroupDBG, "Disk %s\n", "full");
    Log(kLogAlways, 0, "no group");
    const std::string prefix = StringPrintf("<unknown>(%#lx): ", pthread_self());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              prefix + "  WARN| Disk full\n" + prefix + "ALWAYS| no group\n");
    EXPECT_EQ(Statistic("Logging.Warnings") - warnings, 1u);
    EXPECT_EQ(Statistic("Logging.Errors") - errors, 2u);
}

TEST(Logger, TheLastShutdownResetsEverythingButTheStatistics) {
    IZorvLogger& table = *Logger::GetInterface();
    Logger::BufferLogTarget target;
    table.Init();
    table.Init();
    target.Open({.name = "Mine"});
    Log(kLogError, kLogGroupNET, "counted");
    const uint64 errors = Statistic("Logging.Errors");
    table.Disable();
    Log(kLogError, kLogGroupNET, "not counted");

    table.Shutdown();
    EXPECT_EQ(table.FindTarget("Mine"), &target);
    table.Shutdown();
    EXPECT_FALSE(target.IsRegistered());
    EXPECT_EQ(table.FindTarget("Mine"), nullptr);
    EXPECT_EQ(table.FindTarget("StdErrLogTarget"), table.GetStdErrTarget());
    EXPECT_EQ(table.FindTarget("StdOutLogTarget"), nullptr);
    Log(kLogError, kLogGroupNET, "counted");
    EXPECT_EQ(Statistic("Logging.Errors"), errors + 1);
}

TEST(Logger, LegacyWordsMapToLevelsAndGroups) {
    LogCapture log("#L #G #M");
    for (int word = -1; word <= kLegacyUnknown; ++word)
        LogLegacy(word, "%d", word);
    EXPECT_EQ(log.TakeText(),
              "  OKAY GEN -1\n  OKAY GEN 1\n  OKAY GEN 2\n  OKAY DBG;XTR 3\n  OKAY DBG;XTR 4\n"
              "  OKAY GEN 5\n  WARN DBG;PRF 6\n  WARN DBG;MEM 7\n  WARN DBG 8\n ERROR DBG 9\n"
              " ERROR DBG 10\nALWAYS GEN 11\n  OKAY GEN 12\n  OKAY GEN 13\n");

    for (const char* word : {"none", "OPD", "legacy", "no such word"})
        Logger::SetLegacyLevel(Logger::FindLegacyLevel(word));
    Log(kLogAlways, 0, "disabled");
    Logger::SetLegacyLevel(Logger::FindLegacyLevel("fatal"));
    Log(kLogWarn, 0, "too low");
    EXPECT_EQ(log.TakeText(), "ALWAYS DBG Global logging level set to  ERROR\n");
    EXPECT_EQ(Logger::FindLegacyLevel("okay"), 5);
    EXPECT_EQ(Logger::FindLegacyLevel(nullptr), 13);
}

TEST(Logger, GroupsAreKnownByThreeLettersAndEndAt64) {
    InChildProcess([] {
        EXPECT_EQ(Logger::RegisterGroup("LOC"), 256u);
        EXPECT_EQ(Logger::RegisterGroup("LOCALE"), 256u);
        EXPECT_EQ(Logger::FindGroup("loc"), 0u);
        char names[300];
        Logger::GetGroupNames(names, sizeof names, 0x323);
        EXPECT_STREQ(names, "DBG;GEN;DSK;LOC;???");
        Logger::GetGroupNames(names, 6, 0x23);
        EXPECT_STREQ(names, "DBG;G");

        for (int index = 9; index < 64; ++index)
            EXPECT_EQ(Logger::RegisterGroup(StringPrintf("G%d", index).c_str()), uint64{1} << index);
        EXPECT_EQ(Logger::RegisterGroup("G64"), 0u);
        Logger::GetGroupNames(names, sizeof names, ~uint64{0});
        EXPECT_THAT(names, testing::EndsWith("G62;G63"));
    });
}

TEST(Logger, LongMessagesAreCut) {
    LogCapture log;
    std::size_t length = 0;
    const ScriptedTarget target(
        [&](auto&, const Logger::LogRecord& record) { length = std::strlen(record.text); });
    Log(kLogWarn, 0, "%10000d", 1);
    EXPECT_EQ(length, 8191u);
    EXPECT_EQ(log.TakeText(), std::string(8189, ' ') + "\n");
}

TEST(Logger, TargetsMayLeaveLogOrThrowDuringDelivery) {
    LogCapture log;
    std::vector<std::string> seen;
    const ScriptedTarget leaver([](ScriptedTarget& self, auto&) {
        self.Unregister();
        Log(kLogWarn, 0, "inner");
    });
    const ScriptedTarget follower(
        [&](auto&, const Logger::LogRecord& record) { seen.emplace_back(record.text); });
    Log(kLogWarn, 0, "outer");
    EXPECT_THAT(seen, ElementsAre("inner", "outer"));

    const ScriptedTarget thrower([](auto&, auto&) { throw std::runtime_error("full"); });
    EXPECT_THROW(Log(kLogWarn, 0, "x"), std::runtime_error);
    std::thread([] { Logger::FindTarget("Needs the mutex back"); }).join();
}

TEST(Logger, TheForwardTableGetsEveryMessageFirst) {
    static std::string forwarded;
    IZorvLogger other = *Logger::GetInterface();
    other.LogV = [](LogLevel, LogGroupMask, const char* format, va_list args) {
        std_vsprintf(forwarded, format, args);
    };
    LogCapture log;
    Logger::SetForwardInterface(&other);
    Log(kLogWarn, 0, "%s %d", "both", 1);
    EXPECT_EQ(forwarded, "both 1");
    Log(-1, 0, "dropped here");
    Logger::SetForwardInterface(nullptr);
    EXPECT_EQ(forwarded, "dropped here");
    EXPECT_EQ(log.TakeText(), "both 1\n");
}

TEST(LineFormat, Tokens) {
    const struct {
        const char* format;
        uint_size size;
        Logger::LogRecord record;
        const char* line;
    } cases[] = {
        {"#D| #L| #G| #M",
         80,
         {{2026, 3, 1, 9, 5, 7}, 1, 17, "x"},
         "2026-03-01T09:05:07.000|   WARN| DBG;MEM| x\n"},
        {"#D|#G|", 80, {{2026, 3, 1, 9, 5, 8}}, "2026-03-01T09:05:08.000||\n"},
        {"#M|", 80, {.text = "x\n"}, "x\n|\n"},
        {"#Q##a#", 80, {}, "Q#a\n"},
        {"#E#L", 80, {.level = 4}, "<unknown>??????\n"},
        {"#L", 80, {.level = -1}, "??????\n"},
        {"", 80, {}, "\n"},
        {"abc", 3, {}, "\n"},
        {"a#M!", 7, {.text = "bcdefg"}, "abcd\n"},
        {"#G", 8, {.groups = 3}, "DBG;G\n"},
    };
    for (const auto& expected : cases) {
        std::vector<char> line(expected.size);
        Logger::FormatLine(line.data(), expected.size, expected.format, &expected.record);
        EXPECT_STREQ(line.data(), expected.line) << expected.format;
    }
}

TEST(LineFormat, MemoryColumnFollowsItsSwitches) {
    LogCapture log("#H");
    const auto expectColumn = [&](const std::string& rest) {
        log.TakeText();
        Log(kLogWarn, 0, "x");
        EXPECT_THAT(log.TakeText(), testing::MatchesRegex("[0-9]{6}\\.[0-9]{3}" + rest + "\n"));
    };
    Logger::SetMemoryColumn(false);
    expectColumn("");
    Logger::SetMemoryColumn(true);
    Logger::SetMemoryLineFormat(true);
    expectColumn("[|] 0000000[|] 0000000[|]       0.0000kb[|]      0.0000kb added");
    Logger::SetMemoryLineFormat(false);
    expectColumn("[|]       0.0000kb[|]      0.0000kb added");
}

TEST(Statistics, RecordsKeepTheirValueAndSnapshotsSkipCompanions) {
    StatRegistry registry;
    registry.Register("b", 0)->value = 2;
    registry.Register("Z", 0)->value = 1;
    registry.Register("hidden", StatRecord::kCurrentValueFlag);
    EXPECT_EQ(registry.Register("b", 2), registry.Find("b"));
    std::vector<StatSnapshotEntry> snapshot(5);
    registry.Snapshot(snapshot);
    EXPECT_THAT(snapshot, ElementsAre(StatSnapshotEntry{"Z", 1}, StatSnapshotEntry{"b", 2}));
    registry.Clear();
    uint64 value = 0;
    EXPECT_FALSE(registry.GetValue(&value, "b"));

    StatPair pair;
    StatRegistry::RegisterPair(pair, "Frame");
    EXPECT_EQ(StatRegistry::GetInstance()->Find("Frame_CurValue"), pair.current);
    EXPECT_EQ(pair.current->flags, 1u);
    EXPECT_EQ(StatRegistry::GetInstance()->Find("Frame"), pair.total);
}

} // namespace
} // namespace Zorv
