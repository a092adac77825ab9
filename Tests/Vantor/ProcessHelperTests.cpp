#include "Vantor/LauncherTest.h"

namespace Zorv::Testing {
namespace {

class ProcessHelper : public LauncherTest {
protected:
    ProcessHelper() {
        VantorProcessHelper_Init(launcherProgram.Path(), airProgram.Path(), gameProgram.Path());
    }
    ~ProcessHelper() override { VantorProcessHelper_Remove(); }

    const std::string kOpening = "INFO: New thread go!\nINFO: Starting Process Thread Spinning\n";
};

TEST_F(ProcessHelper, SplitsTheGamesLineAtQuotes) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"("5000" "/a b/L" "/c/A" "x y")", {"5000", "/a b/L", "/c/A", "x y"}},
        {R"("5000" "" "  ")", {"5000"}},
        {R"(a "b" c)", {"a ", "b", " c"}},
        {"no quotes; $HOME *", {"no quotes; $HOME *"}},
        {"", {}},
    };
    for (auto [line, arguments] : cases) {
        VantorProcessHelper_RestoreDefaultGamePath();
        VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, line);
        arguments.insert(arguments.begin(), gameProgram.Path());
        EXPECT_EQ(gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments, arguments);
        EXPECT_EQ(TakeLog(), kOpening + "INFO: StartProcess [VANTORPROCESSTYPE_GAME] successful\n");
    }
}

TEST_F(ProcessHelper, RunsABundledProgramBesideItsBundle) {
    const TestChildProgram bundled("Apps/Game.app/Contents/MacOS");
    VantorProcessHelper_OverrideGamePath(bundled.Path());
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_EQ(bundled.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).facts["directory"], Absolute("Apps"));
}

TEST_F(ProcessHelper, ARefusalWaitsOnceAndAFailureTwice) {
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    const uint32 first = IdOf(VANTORPROCESSTYPE_GAME);
    clock.waits.Take();
    TakeLog();

    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_THAT(clock.waits.Take(), ElementsAre(5000));
    EXPECT_THAT(TakeLog(), HasSubstr("ERROR: Process is already running.\nERROR: Process Start: "));
    EXPECT_EQ(IdOf(VANTORPROCESSTYPE_GAME), first);

    VantorProcessHelper_OverrideGamePath("missing");
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_THAT(clock.waits.Take(), ElementsAre(5000, 5000));
    EXPECT_EQ(TakeLog(), kOpening + "INFO: [VantorAgent_DebugLoop] ErrorERROR: Failed to start process.\n" +
                             "ERROR: Process Start: " + std::to_string(ENOENT) + "\n");
    EXPECT_TRUE(processIsApplicationRunning(first));
}

TEST_F(ProcessHelper, RefusesUnknownTypesAndUseAfterRemove) {
    int running = 1;
    for (const int type : {-1, 2, 3}) {
        EXPECT_EQ(VantorProcessHelper_IsProcessRunning(type, &running), 0);
        EXPECT_EQ(running, 0);
        EXPECT_EQ(TakeLog(), "ERROR: Unknown process type.\n");
    }
    VantorProcessHelper_Remove();
    EXPECT_EQ(VantorProcessHelper_GetGamePath(), std::nullopt);
    EXPECT_EQ(VantorProcessHelper_TerminateProcesses(VANTORPROCESSTYPE_GAME), 0);
    EXPECT_EQ(TakeLog(), "ERROR: VantorProcessHelper is not yet initialized.\n");
    EXPECT_EQ(VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_AIR, ""), VantorLaunchResult::Refused);
    EXPECT_DEATH(VantorProcessHelper_RestoreDefaultGamePath(),
                 "VantorProcessHelper_OverrideGamePath.*gVantorProcessHelper");
}

TEST_F(ProcessHelper, LooksForABareNameBesideTheExecutable) {
    WriteFile("only-here");
    EXPECT_TRUE(VantorProcessHelper_FileExists("TestChild"));
    EXPECT_TRUE(VantorProcessHelper_FileExists(Absolute("only-here").c_str()));
    EXPECT_FALSE(VantorProcessHelper_FileExists("only-here"));
    EXPECT_FALSE(VantorProcessHelper_FileExists("/"));
    EXPECT_EQ(TakeLog(),
              "ERROR: The file [only-here] does not exist.  Expected path: " + BuiltFile("bin/only-here") +
                  ".ERROR: The file [/] does not exist.  Expected path: /.");
}

} // namespace
} // namespace Zorv::Testing
