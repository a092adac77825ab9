/*
 * Sends each patcher request over the client's connection and checks which function runs, with
 * what argument, what is answered and what is logged. The functions record their calls in a file
 * and come from a library copied into the working directory or from the table of the host. Both
 * have to be in place before Start, which settles the source for the requests that follow. The
 * rows of one table describe the requests, and one method of the fixture plays them all against
 * the expected source.
 */
#include "Vantor/Launcher/VantorPatcher.h"
#include "Vantor/LauncherTest.h"

// Has to stand before the include to take effect there. Calls to the functions compiled into this
// test are recorded with this word in front, which tells them from those of a library.
#define ZORV_PATCHER_SOURCE "Host"
#include "Vantor/RecordingPatcher.h"

namespace Zorv::Testing {
namespace {

// Filled by position, so the order has to be that of the struct's members.
constexpr VantorPatcherFunctions kHostTable = {
    GameVersionToPath,
    InstallGameVersion,
    CancelInstallGame,
    GetInstallGameProgress,
    PreviewGameVersion,
    CancelPreviewGame,
    GetPreviewGameProgress,
    UninstallGameVersion,
    CancelUninstallGame,
    GetUninstallGameProgress,
    PreviewUninstallGameVersion,
    CancelPreviewUninstallGame,
    GetPreviewUninstallGameProgress,
    EnumerateInstalledGameVersions,
    EnumerateUninstallableGameVersions,
    EnumerateLatestGameVersions,
    InstalledGameVersionSize,
    InstalledGameVersionSizeProgress,
    CancelInstalledGameVersionSize,
    KeepInstalledVersions,
};

// Nothing is sent back for kNone. For kProgress the function's text is passed on even when the
// function fails, while for kList a failure or a missing patcher turns the answer into "[]".
enum Answer { kNone, kProgress, kList };

// An empty request stands for a function that gets no payload. A null log means that the request
// has no line of its own, so the line of the answer comes next.
const struct Row {
    int type;
    std::string function;
    const char* request; ///< What the function gets of the payload "1.2%s".
    Answer answer;
    const char* log;
} kRows[] = {
    {14, "InstallGameVersion", "1.2%s", kNone, "Installing game version 1.2%s\n"},
    {15, "CancelInstallGame", "", kNone, "Cancelling game install\n"},
    {16, "GetInstallGameProgress", "", kProgress, nullptr},
    {17, "PreviewGameVersion", "1.2%s", kNone, "Previewing game version 1.2%s\n"},
    {18, "CancelPreviewGame", "", kNone, "Cancelling game preview\n"},
    {19, "GetPreviewGameProgress", "", kProgress, nullptr},
    {21, "UninstallGameVersion", "1.2%s", kNone, "Uninstalling game version 1.2%s\n"},
    {22, "CancelUninstallGame", "", kNone, "Cancelling uninstall\n"},
    {23, "GetUninstallGameProgress", "", kProgress, nullptr},
    {24, "PreviewUninstallGameVersion", "1.2%s", kNone, "Previewing uninstall version 1.2%s\n"},
    {25, "CancelPreviewUninstallGame", "", kNone, "Cancelling uninstall preview\n"},
    {26, "GetPreviewUninstallGameProgress", "", kProgress, nullptr},
    {27, "EnumerateInstalledGameVersions", "", kList, "Enumerating installed game versions\n"},
    {35, "EnumerateUninstallableGameVersions", "", kList, "Enumerating uninstallable game versions\n"},
    {36, "EnumerateLatestGameVersions", "1.2%s", kList, "Enumerating latest available game versions\n"},
    {37, "InstalledGameVersionSize", "", kList, "Querying game version size\n"},
    {38, "InstalledGameVersionSizeProgress", "", kProgress, "Querying game version size progress\n"},
    {39, "CancelInstalledGameVersionSize", "", kNone, "Canceling game version size calculation\n"},
    {40, "KeepInstalledVersions", "1.2%s", kList, "Getting/Setting keep installed versions\n"},
};

constexpr const char* kAvailable = "INFO: Using WENZ back patching support.\n";
constexpr const char* kUnavailable =
    "INFO: Could not load patching support. Back patching support for replays is disabled.\n";

class Patcher : public LauncherTest {
protected:
    static void ProvideLibrary(const std::string& kind) {
        std::filesystem::copy_file(BuiltFile("lib/lib" + kind + "Patcher.so"), "patcher.dylib");
    }

    // Removes the file after reading it, so each result holds just the calls since the last one.
    static std::string TakeCalls() {
        const std::string calls = ReadFile("calls");
        std::filesystem::remove("calls");
        return calls;
    }

    /// An empty `source` stands for no patcher at all.
    void ExpectEveryRequestGoesTo(const std::string& source, bool succeeds = true) {
        EXPECT_EQ(gVantorPatcherAvailable, !source.empty());
        for (const Row& row : kRows) {
            SCOPED_TRACE(row.function);
            const std::string written = source.empty() ? "" : row.function + " answer";
            const bool emptyList = row.answer == kList && (source.empty() || !succeeds);
            // The bool is the number of elements, one answer or none. Type 16 expects {16,
            // "GetInstallGameProgress answer"}, and type 27 with a failing function expects {27,
            // "[]"}.
            EXPECT_EQ(air->Ask(row.type, "1.2%s"),
                      Messages(row.answer != kNone, {row.type, emptyList ? "[]" : written}));
            // Compares the whole record, such as "Host InstallGameVersion(1.2%s)", so a second
            // call or one to another source would fail too.
            EXPECT_EQ(TakeCalls(),
                      source.empty() ? "" : source + " " + row.function + "(" + row.request + ")");
            EXPECT_THAT(TakeLog(),
                        HasSubstr(row.log ? std::string("]\nINFO: ") + row.log : "]\nINFO: SendMessage"));
        }
        // Answers go to the client that asked, and the game's connection must have seen none of
        // them.
        EXPECT_THAT(game->Settle(), IsEmpty());
    }
};

TEST_F(Patcher, ACompleteLibraryComesBeforeTheHostsTable) {
    ProvideLibrary("Complete");
    Start(&kHostTable);
    EXPECT_THAT(TakeLog(), testing::StartsWith(kAvailable));
    ExpectEveryRequestGoesTo("Complete");
    // With this file present the recording functions report failure. They are still called, but
    // the lists become "[]".
    WriteFile("fail");
    ExpectEveryRequestGoesTo("Complete", false);
}

TEST_F(Patcher, AnIncompleteLibraryGivesWayToTheWholeTable) {
    ProvideLibrary("Incomplete");
    Start(&kHostTable);
    EXPECT_THAT(TakeLog(),
                testing::StartsWith(std::string("ERROR: Could not load CancelInstalledGameVersionSize\n") +
                                    kAvailable));
    // One missing function rejects the library as a whole. Even the functions that it does have
    // are called in the host's table.
    ExpectEveryRequestGoesTo("Host");
}

TEST_F(Patcher, WithoutOneEveryQueryStillGetsItsAnswer) {
    VantorPatcherFunctions withAGap = kHostTable;
    // A single null entry makes the table count as no patcher at all.
    withAGap.CancelPreviewGame = nullptr;
    // The cast gives both elements one type, without which the list would not compile. The second
    // round initialises again without a Remove between.
    for (const VantorPatcherFunctions* table : {static_cast<VantorPatcherFunctions*>(nullptr), &withAGap}) {
        Start(table);
        EXPECT_THAT(TakeLog(), HasSubstr(kUnavailable));
        ExpectEveryRequestGoesTo("");
    }
}

TEST_F(Patcher, HandlesMissingPayloadsAndOverlongTexts) {
    Start(&kHostTable);
    // Three ways to treat a missing payload: type 14 passes on a null pointer, type 40 passes an
    // empty string, and type 36 calls nothing, answers nothing and logs an error.
    air->Ask(14);
    EXPECT_EQ(TakeCalls(), "Host InstallGameVersion(null)");
    EXPECT_THAT(TakeLog(), HasSubstr("INFO: Installing game version \n"));
    air->Ask(40);
    EXPECT_EQ(TakeCalls(), "Host KeepInstalledVersions()");
    EXPECT_THAT(air->Ask(36), IsEmpty());
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_THAT(TakeLog(), HasSubstr("ERROR: No arguments for EnumerateLatestGameVersions\n"));

    air->Ask(14, std::string(500, 'v'));
    EXPECT_EQ(TakeCalls(), "Host InstallGameVersion(" + std::string(500, 'v') + ")");
    // Only the log line is cut, the function got all 500 characters. The 24 characters of
    // "Installing game version " and 103 of the text make 127, and the line break is lost, so the
    // next entry may follow directly.
    EXPECT_THAT(TakeLog(), testing::ContainsRegex("Installing game version v{103}($|INFO)"));
    WriteFile("overfill");
    // The answer stops at 16,383 characters, which with a terminator makes 16,384.
    EXPECT_EQ(air->Ask(27), (Messages{{27, std::string(16'383, 'x')}}));
}

TEST_F(Patcher, NamesTheGameOfAVersion) {
    ProvideLibrary("Complete");
    const TestChildProgram oldGame("old");
    // The library answers a version with the path found in a file of this name. There is none for
    // 9.9, so that lookup fails below.
    WriteFile("version-1.0", oldGame.Path());
    Start();
    // Without a payload no game is started.
    air->Ask(13);
    EXPECT_EQ(IdOf(VANTORPROCESSTYPE_GAME), 0u);

    // The first space ends the version. The rest reaches the game as one last argument, spaces
    // included.
    air->Ask(13, "1.0 replay file");
    EXPECT_EQ(TakeCalls(), "Complete GameVersionToPath(1.0)");
    EXPECT_THAT(oldGame.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments,
                ElementsAre(oldGame.Path(), std::to_string(gamePort.Number()), launcherProgram.Path(),
                            airProgram.Path(), "replay file"));
    VantorServerController_CheckGameTerminationState();
    EXPECT_EQ(air->Settle(), (Messages{{2, Absolute("old") + "/"}}));

    air->Ask(13, "9.9");
    EXPECT_THAT(TakeLog(),
                HasSubstr("ERROR: Failed to get path for game version: 9.9, defaulting to latest\n"));
    // The path, the port and the two other programs make four, as no replay was named.
    EXPECT_EQ(gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments.size(), 4u);

    air->Ask(13, "1.0");
    // An ordinary launch after that of an old version has to use the default game again.
    air->Ask(0);
    EXPECT_THAT(gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments, Not(IsEmpty()));
}

TEST_F(Patcher, ACallThatOutlastsRemoveDoesNoHarm) {
    // Static because the function below has to convert to a plain function pointer and so cannot
    // capture. It is reset on the next line, as its value outlives a run of the test.
    static std::atomic<int> stage;
    stage = 0;
    VantorPatcherFunctions table = kHostTable;
    // Stage 1 tells the test that the call is under way, and stage 2 lets it return.
    table.GameVersionToPath = [](const char*, char*, int) {
        stage = 1;
        Eventually([] { return stage == 2; });
        return 0;
    };
    Start(&table);
    // Ask would wait for a reply while this handler is still held up.
    air->Send(13, "1.0");
    ASSERT_TRUE(Eventually([] { return stage == 1; }));
    // Remove gives up on the busy thread only after three seconds of real time, and then logs a
    // warning.
    EXPECT_GE(MillisecondsTaken(VantorServerController_Remove), 3000);
    EXPECT_THAT(TakeLog(), HasSubstr("WARNING: SocketThread failed to shut down correctly.\n"));

    // The late call returns into a process where a new controller exists. It must neither start a
    // game through that one nor keep its thread alive.
    ASSERT_EQ(Init(), 1);
    stage = 2;
    EXPECT_TRUE(Eventually([] { return CountConnectionThreads() == 0; }));
    EXPECT_EQ(IdOf(VANTORPROCESSTYPE_GAME), 0u);
}

} // namespace
} // namespace Zorv::Testing
