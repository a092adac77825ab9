/*
 * Starts real child programs through the process helper and checks their arguments, their working
 * directory, the waits and the log. The fixture initialises the helper directly, without the
 * server controller or any connection. Waits are noted by the test clock and not slept through, so
 * a test can compare their lengths. The helper keeps its processes and paths in one global state,
 * which is why tests end processes or set the game path again between launches.
 */
#include "Vantor/LauncherTest.h"

namespace Zorv::Testing {
namespace {

class ProcessHelper : public LauncherTest {
protected:
    // Runs after the base constructor, which has ended leftover children and removed the helper.
    ProcessHelper() {
        VantorProcessHelper_Init(launcherProgram.Path(), airProgram.Path(), gameProgram.Path());
    }
    ~ProcessHelper() override { VantorProcessHelper_Remove(); }

    // The two lines that open the log of a launch that was not refused.
    const std::string kOpening = "INFO: New thread go!\nINFO: Starting Process Thread Spinning\n";
};

TEST_F(ProcessHelper, SplitsTheGamesLineAtQuotes) {
    // Quotes only separate. Pieces that are empty or blank are dropped, others keep their spaces,
    // as in a "b" c, which gives "a ", "b" and " c". No shell is involved, so $HOME and * stay as
    // they are.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"("5000" "/a b/L" "/c/A" "x y")", {"5000", "/a b/L", "/c/A", "x y"}},
        {R"("5000" "" "  ")", {"5000"}},
        {R"(a "b" c)", {"a ", "b", " c"}},
        {"no quotes; $HOME *", {"no quotes; $HOME *"}},
        {"", {}},
    };
    for (auto [line, arguments] : cases) {
        // Setting the game path lets go of the game from the round before. Without it the next
        // launch could be refused because that game still runs.
        VantorProcessHelper_RestoreDefaultGamePath();
        VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, line);
        arguments.insert(arguments.begin(), gameProgram.Path());
        EXPECT_EQ(gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments, arguments);
        EXPECT_EQ(TakeLog(), kOpening + "INFO: StartProcess [VANTORPROCESSTYPE_GAME] successful\n");
    }
}

TEST_F(ProcessHelper, RunsABundledProgramBesideItsBundle) {
    // The program lies in Apps/Game.app/Contents/MacOS, and the directory expected for it is Apps,
    // the one that holds the bundle.
    const TestChildProgram bundled("Apps/Game.app/Contents/MacOS");
    VantorProcessHelper_OverrideGamePath(bundled.Path());
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_EQ(bundled.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).facts["directory"], Absolute("Apps"));
}

TEST_F(ProcessHelper, ARefusalWaitsOnceAndAFailureTwice) {
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    const uint32 first = IdOf(VANTORPROCESSTYPE_GAME);
    // Drops the waits and, below, the log of the first launch, so that what follows belongs to the
    // refusal alone.
    clock.waits.Take();
    TakeLog();

    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_THAT(clock.waits.Take(), ElementsAre(5000));
    EXPECT_THAT(TakeLog(), HasSubstr("ERROR: Process is already running.\nERROR: Process Start: "));
    EXPECT_EQ(IdOf(VANTORPROCESSTYPE_GAME), first);

    // With a new path the launch is no longer refused, although the first game still runs. It goes
    // ahead and fails with ENOENT, after a second wait.
    VantorProcessHelper_OverrideGamePath("missing");
    VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, "");
    EXPECT_THAT(clock.waits.Take(), ElementsAre(5000, 5000));
    EXPECT_EQ(TakeLog(), kOpening + "INFO: [VantorAgent_DebugLoop] ErrorERROR: Failed to start process.\n" +
                             "ERROR: Process Start: " + std::to_string(ENOENT) + "\n");
    // Neither the refusal, the new path nor the failed launch ended the first game.
    EXPECT_TRUE(processIsApplicationRunning(first));
}

TEST_F(ProcessHelper, RefusesUnknownTypesAndUseAfterRemove) {
    // Starts at 1 to show that the refusal also writes the result. Type 2 is a known type by name,
    // the launcher, but this query refuses it as well.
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
    // This one stops the process instead of returning an error. The message names the override
    // function because the default is restored through it.
    EXPECT_DEATH(VantorProcessHelper_RestoreDefaultGamePath(),
                 "VantorProcessHelper_OverrideGamePath.*gVantorProcessHelper");
}

TEST_F(ProcessHelper, LooksForABareNameBesideTheExecutable) {
    // Lies in the working directory, where a bare name is not looked for. The same file is found
    // by its absolute path.
    WriteFile("only-here");
    EXPECT_TRUE(VantorProcessHelper_FileExists("TestChild"));
    EXPECT_TRUE(VantorProcessHelper_FileExists(Absolute("only-here").c_str()));
    EXPECT_FALSE(VantorProcessHelper_FileExists("only-here"));
    // A directory does not count as a file.
    EXPECT_FALSE(VantorProcessHelper_FileExists("/"));
    EXPECT_EQ(TakeLog(),
              "ERROR: The file [only-here] does not exist.  Expected path: " + BuiltFile("bin/only-here") +
                  ".ERROR: The file [/] does not exist.  Expected path: /.");
}

/// A copy of the helper program beside the test's own executable, where a bare name finds it. It takes its
/// processes and reports with it.
class ProgramBesideTheHost {
public:
    ~ProgramBesideTheHost() {
        // The ids have to be read while the program object still exists, since the wait below
        // needs them after it is gone.
        const std::vector<unsigned> ids = mProgram->Started();
        mProgram.reset();
        for (const unsigned id : ids)
            EXPECT_TRUE(Eventually([&] { return !processIsApplicationRunning(id); }));
        for (const auto& entry : std::filesystem::directory_iterator(kDirectory)) {
            // Takes along files whose names only begin with the program's, such as those made
            // beside it.
            if (entry.path().string().starts_with(mPath))
                std::filesystem::remove(entry);
        }
    }

    const TestChildProgram& Program() const { return *mProgram; }

    // Canonical, so that it compares equal to the directory that a child reports for itself.
    inline static const std::string kDirectory = std::filesystem::canonical(BuiltFile("bin"));

private:
    std::optional<TestChildProgram> mProgram{std::in_place, kDirectory};
    // Has to be declared after the program, from which it is initialised. It keeps the path for
    // the cleanup after the program is reset.
    std::string mPath = mProgram->Path();
};

TEST_F(ProcessHelper, LaunchesABareNameFromWhereTheCheckFoundIt) {
    // Each name is in only one of the two places, and the working directory is not the executable's. Any
    // run of "./" and slashes before a bare name still means the file beside the executable.
    const TestChildProgram inWorkingDirectory;
    const ProgramBesideTheHost besideHost;
    // Were the two places the same, the rows could not tell where a name was found.
    ASSERT_NE(std::filesystem::current_path(), ProgramBesideTheHost::kDirectory);
    const struct {
        const TestChildProgram& program;
        const char* prefix;
        bool found;
    } cases[] = {
        {inWorkingDirectory, "", false},     {besideHost.Program(), "", true},
        {inWorkingDirectory, "./", false},   {besideHost.Program(), "./", true},
        {inWorkingDirectory, ".//", false},  {besideHost.Program(), ".//", true},
        {inWorkingDirectory, "././", false}, {besideHost.Program(), ".///.//./", true},
    };
    for (const auto& row : cases) {
        const TestChildProgram& program = row.program;
        const bool found = row.found;
        const std::string name = row.prefix + program.Name();
        SCOPED_TRACE(name + " for " + program.Path());
        // Rows share their program, so the starts add up: the second row that finds it begins at 3
        // and waits for 6.
        const std::size_t earlier = program.Started().size();
        VantorProcessHelper_Init(name.c_str(), name.c_str(), name.c_str());
        EXPECT_EQ(VantorProcessHelper_VerifyAllNeededFilesExist(), found);
        for (const int type : {VANTORPROCESSTYPE_AIR, VANTORPROCESSTYPE_GAME, VANTORPROCESSTYPE_LAUNCHER}) {
            EXPECT_EQ(VantorProcessHelper_StartProcess(type, ""),
                      found ? VantorLaunchResult::Started : VantorLaunchResult::Failed);
        }
        // Allows up to 20 seconds for three starts. In the other case it watches for 50
        // milliseconds and expects that they do not come.
        EXPECT_EQ(Eventually([&] { return program.Started().size() == earlier + 3; }, found ? 20s : 50ms),
                  found);
        // Covers the starts of earlier rows too, and none for a name that was not found. Whatever
        // the prefix was, the program gets its full path as its first argument.
        for (const unsigned id : program.Started()) {
            ChildReport report = program.ReportOf(id);
            EXPECT_THAT(report.arguments, ElementsAre(program.Path()));
            EXPECT_EQ(report.facts["directory"], ProgramBesideTheHost::kDirectory);
        }
        // Ends the client and the game, which would otherwise still run and have the next launch
        // refused.
        VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_AIR);
        VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_GAME);
    }
}

} // namespace
} // namespace Zorv::Testing
