/*
 * Drives the server controller through its C interface, with child programs as client and game and
 * raw sockets as their connections. A typical test calls Init or Start, sends a numbered message
 * as one of the peers launcher, air or game, and then checks what the peers, the log, the two
 * callbacks and the recorded waits show. Taking from the log, the errors or the waits empties
 * them, so a take also sets the baseline for the next check. Waits are recorded without costing
 * real time unless waitsAreReal is set.
 */
#include "Support/Allocations.h"
#include "Vantor/LauncherTest.h"
#include "Vantor/Support/VantorLog.h"

#include <future>
#include <set>

namespace Zorv::Testing {
namespace {

using ServerController = LauncherTest;

// Starting.

TEST_F(ServerController, EveryCallFailsBeforeInit) {
    // These five return 0 and log one error each, whereas CheckGameTerminationState below must not
    // even log.
    for (const auto call : {VantorServerController_Start, VantorServerController_Stop,
                            VantorServerController_VerifyAllNeededFilesExist, VantorServerController_Update,
                            VantorServerController_Remove}) {
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(TakeLog(), "ERROR: VantorServerControllerStruct is not yet initialized.\n");
    }
    VantorServerController_CheckGameTerminationState();
    EXPECT_EQ(TakeLog(), "");
}

// Init ends running processes of the game and the client program but has to spare one of the
// launcher program.
TEST_F(ServerController, InitKillsTheLeftoversOfAnEarlierRun) {
    const TestChildProgram* programs[] = {&gameProgram, &airProgram, &launcherProgram};
    ProcessHandle leftovers[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(processLaunchWithArgs(programs[i]->Path(), nullptr, {}, &leftovers[i]));
        // The report comes from the running child, so each one is up before Init looks for
        // leftovers.
        programs[i]->ReportOf(processGetId(leftovers[i]));
    }
    ASSERT_EQ(Init(), 1);
    EXPECT_EQ(processWait(leftovers[0], kPatienceMs), kProcessEnded);
    EXPECT_EQ(processWait(leftovers[1], kPatienceMs), kProcessEnded);
    EXPECT_TRUE(processIsRunning(leftovers[2]));
}

TEST_F(ServerController, AKilledClientIsNotInTheWayOfTheNextStart) {
    // The earlier client is killed by Init in one round, and for a malformed message in the next.
    uint32 earlier = 0;
    for (int round = 0; round < 10; ++round) {
        Start();
        const uint32 id = IdOf(VANTORPROCESSTYPE_AIR);
        // The exchange also stores the new id, and the initial 0 makes the first round check that
        // a client was started at all.
        ASSERT_NE(id, std::exchange(earlier, id)) << round;
        airProgram.ReportOf(id);
        // Even rounds leave the client running for the next Start to deal with. Odd rounds send
        // type 41, one past the highest valid type, which ends it at once.
        if (round % 2) {
            launcher->Ask(41);
            EXPECT_FALSE(IsRunning(VANTORPROCESSTYPE_AIR));
        }
    }
}

// The client gets its command line as one argument with quotes and percent signs untouched, unlike
// the game, whose line is split at quotes. A null extra adds nothing, while an empty one still
// adds the separating space. The extra text may have up to 2000 characters: longest passes, and
// the same with one more letter is refused with 0.
TEST_F(ServerController, GivesTheClientItsWholeLineAsOneArgument) {
    const std::string line =
        R"(-runtime .\ -nodebug META-INF\AIR\application.xml .\ -- )" + std::to_string(airPort.Number());
    const std::string longest(2000, 'a');
    const std::pair<const char*, std::string> cases[] = {{nullptr, line},
                                                         {"", line + " "},
                                                         {"\"a\" %s", line + " \"a\" %s"},
                                                         {longest.c_str(), line + " " + longest}};
    // The handle is registered once, and every case finds it in the log, so it has to survive
    // repeated calls of Init.
    VantorServerController_RegisterHWND(77);
    for (const auto& [extra, expected] : cases) {
        ASSERT_EQ(Init(), 1);
        EXPECT_EQ(VantorServerController_StartArgs((longest + "a").c_str()), 0);
        EXPECT_THAT(TakeLog(), testing::EndsWith("ERROR: Failed because arguments passed are too long.\n"));

        EXPECT_EQ(VantorServerController_StartArgs(extra), 1);
        // The case as a whole, with Init and the refused call, makes just these two waits of five
        // seconds.
        EXPECT_THAT(clock.waits.Take(), ElementsAre(5000, 5000));
        EXPECT_THAT(TakeLog(), HasSubstr("INFO: Using registered HWND: 77 to launch the air client.\n"
                                         "INFO: StartProcess [VANTORPROCESSTYPE_AIR] successful\n"));
        ChildReport report = airProgram.ReportOf(IdOf(VANTORPROCESSTYPE_AIR));
        EXPECT_THAT(report.arguments, ElementsAre(airProgram.Path(), expected));
        EXPECT_EQ(report.facts["directory"], Absolute("the client"));
        EXPECT_EQ(report.facts["marker"], "true");
        EXPECT_EQ(report.facts["extraDescriptors"], "0");
        VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_AIR);
        // Waits made while ending the client would upset the next case's check.
        clock.waits.Take();
    }
    // An argument that is too long is logged but not passed to the error callback.
    EXPECT_THAT(errors.Take(), IsEmpty());
}

// Occupied ports make Init return 0, yet the controller can be used afterwards. The first Start
// returns 1 although two ports are taken and the client's program is missing, so the host learns
// of this through the callback alone. The expected errors follow the calls: Init gives 6, the
// second file check 7, the first Start 3, 2 and 1, and the second Start 7.
TEST_F(ServerController, ReportsEachFailureToTheErrorCallback) {
    for (const LoopbackPort* port : {&launcherPort, &airPort, &gamePort})
        port->Listen();
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(VantorServerController_VerifyAllNeededFilesExist(), 1);
    std::filesystem::remove(airProgram.Path());
    EXPECT_EQ(VantorServerController_VerifyAllNeededFilesExist(), 0);
    EXPECT_EQ(VantorServerController_Start(), 1);
    EXPECT_EQ(VantorServerController_Start(), 0);

    const Messages expected = {{6, "Unable to start communications for vantor.\n"},
                               {7, "One or more of the required applications could not be found.\n"},
                               {3, "Unable to start communications for air.\n"},
                               {2, "Unable to start communications for game.\n"},
                               {1, "Failed to start process.\n"},
                               {7, "The controller is already started.\n"}};
    EXPECT_EQ(errors.Take(), expected);
    const std::string log = TakeLog();
    for (const Message& error : expected)
        EXPECT_THAT(log, HasSubstr("ERROR: " + error.payload));
    // The directory is logged without a line break, so the next error follows on the same line.
    EXPECT_THAT(log,
                HasSubstr("[VantorAgent_DebugLoop] ErrorERROR: " + Absolute("the client") + "ERROR: Failed"));
    EXPECT_EQ(VantorServerController_Remove(), 1);
}

// Init accepts null paths, and the file check is what notices them. With no callbacks set, the
// failed launch in Start must get by without the error callback, and the close message of type 3
// without the exit callback that it runs elsewhere.
TEST_F(ServerController, SkipsNullCallbacksAndPaths) {
    ASSERT_EQ(VantorServerController_Init(nullptr, launcherPort.Number(), nullptr, airPort.Number(), nullptr,
                                          gamePort.Number(), nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(VantorServerController_VerifyAllNeededFilesExist(), 0);
    EXPECT_EQ(VantorServerController_Start(), 1);
    VantorServerController_CheckGameTerminationState();
    EXPECT_THAT(RawPeer(airPort.Connect()).Ask(3), IsEmpty());
}

// The three ports' tables. PatcherTests.cpp has the rows that go to the patcher.

TEST_F(ServerController, RelaysOrIgnoresEveryOtherType) {
    const std::string play =
        R"(<QeLPreloadMessageToGameStart>{"messageType":"PlayPreloadedGame"}<QeLPreloadMessageToGameEnd>)";
    // The maps give the payload expected for a type. Type 11 from the client reaches the game
    // unchanged, type 8 from the game reaches the client emptied, and type 32 comes back to the
    // client itself with a fixed text.
    const struct {
        std::optional<RawPeer>& from;
        std::set<int> testedElsewhere;
        std::map<int, std::string> toAir, toGame;
    } ports[] = {
        {launcher, {}, {}, {}},
        {air,
         {0, 3, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 34, 35, 36, 37, 38, 39, 40},
         {{32, play}},
         {{11, "text%n"}}},
        {game, {1, 7}, {{8, ""}, {9, ""}, {10, ""}, {30, ""}, {33, ""}, {12, "text%n"}, {31, "text%n"}}, {}},
    };
    Start();
    LaunchGame();
    for (const auto& port : ports) {
        for (int type = -2; type <= 40; ++type) {
            if (port.testedElsewhere.contains(type))
                continue;
            SCOPED_TRACE(testing::Message() << "port " << &port - ports << ", type " << type);
            const Messages answers = port.from->Ask(type, "text%n");
            // Ask has already read what came back to the sender, so settling that peer again would
            // miss it. Comparing addresses tells whether the peer is the sender.
            const auto expect = [&](std::optional<RawPeer>& peer, const std::map<int, std::string>& rows) {
                const Messages expected = rows.contains(type) ? Messages{{type, rows.at(type)}} : Messages();
                EXPECT_EQ(&peer == &port.from ? answers : peer->Settle(), expected);
            };
            expect(air, port.toAir);
            expect(game, port.toGame);
            expect(launcher, {});
            // Taking the log for each type empties it, so an entry found here belongs to the type
            // just sent.
            EXPECT_EQ(TakeLog().find("INFO: Received VANTORMESSAGETYPE_LAUNCHERCLIENT\n") !=
                          std::string::npos,
                      &port.from == &launcher && type == 6);
        }
    }
    // None of the types above may end a child, which would show as a wait, or call the exit
    // callback.
    EXPECT_THAT(clock.waits.Take(), IsEmpty());
    EXPECT_EQ(exits, 0);

    // With a null server the message goes out to the controller's client connection.
    EXPECT_EQ(VantorServer_SendMessageToAllClients(nullptr, 20, "from the host"), 1);
    EXPECT_EQ(air->Settle(), (Messages{{20, "from the host"}}));
}

// The payload stands between quotes at the end of the line. In a b" "c the inner quotes close the
// first pair and open a second, which gives the two arguments a b and c.
TEST_F(ServerController, LaunchesTheGameWithPortPathsAndPayload) {
    Start();
    air->Ask(0, R"(a b" "c)");
    ChildReport report = gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME));
    EXPECT_THAT(report.arguments, ElementsAre(gameProgram.Path(), std::to_string(gamePort.Number()),
                                              launcherProgram.Path(), airProgram.Path(), "a b", "c"));
    EXPECT_EQ(report.facts["directory"], Absolute("the game"));

    // Unlike a failed start of the client, a failed launch of the game is logged without reaching
    // the error callback.
    std::filesystem::remove(gameProgram.Path());
    air->Ask(0);
    EXPECT_THAT(TakeLog(), HasSubstr("ERROR: Failed to start process.\n"));
    EXPECT_THAT(errors.Take(), IsEmpty());
}

// Type 28 ends the running game and starts another. Its line holds the preload word, the payload,
// the ports of client and game, and the client's process id. Without quotes in the payload this is
// a single argument; with a b" "c it falls into two, the second being c followed by the three
// numbers.
TEST_F(ServerController, APreloadReplacesTheRunningGame) {
    Start();
    const std::string ids = " " + std::to_string(airPort.Number()) + " " + std::to_string(gamePort.Number()) +
                            " " + std::to_string(IdOf(VANTORPROCESSTYPE_AIR));
    const std::string longest(20'000, 'p');
    // A patcher may name a game by a path under which the process table does not list it. The line is split
    // at quotes, as the game's is.
    const struct {
        std::string runningPath, payload;
        std::vector<std::string> arguments;
    } cases[] = {
        {gameProgram.Path(), "match %2", {gameProgram.Path(), "game_client_preload match %2" + ids}},
        {"the game/" + gameProgram.Name(),
         longest,
         {gameProgram.Path(), "game_client_preload " + longest + ids}},
        {gameProgram.Path(), R"(a b" "c)", {gameProgram.Path(), "game_client_preload a b", "c" + ids}},
    };
    for (const auto& [runningPath, payload, arguments] : cases) {
        // The second case uses a relative path, yet the new game is expected to show the full path
        // as its first argument.
        VantorProcessHelper_OverrideGamePath(runningPath.c_str());
        ASSERT_EQ(VantorServerController_CreateGameClient(nullptr), 1);
        const uint32 first = IdOf(VANTORPROCESSTYPE_GAME);
        gameProgram.ReportOf(first);

        air->Ask(28, payload);
        const std::string line = "game_client_preload " + payload + ids;
        EXPECT_TRUE(Ends(first)) << runningPath;
        EXPECT_EQ(gameProgram.ReportOf(IdOf(VANTORPROCESSTYPE_GAME)).arguments, arguments);
        // A long log entry is cut, so for the payload of 20,000 letters just the first 1023
        // characters, prefix included, are looked for.
        EXPECT_THAT(
            TakeLog(),
            HasSubstr(("INFO: Starting game with command line args: " + line + "\n").substr(0, 1023)));
    }
}

// Type 29 answers the client with a message meant for the game and launches nothing. Inside its
// JSON, quotes and backslashes get a backslash, and control characters become u and four hex
// digits after one, so a line feed ends as 000a. The slash, the é, the lone byte ff and the
// percent sign pass unchanged. The command line has bars in the places of its quotes.
TEST_F(ServerController, CredentialsAreEscapedAndNeverLogged) {
    Start();
    const auto message = [&](const std::string& escaped) {
        return Messages{{29, R"(<QeLPreloadMessageToGameStart>{"messageType":"UpdateGameWithCredentials",)"
                             R"("commandLine":"|)" +
                                 std::to_string(gamePort.Number()) + "| |" + launcherProgram.Path() + "| |" +
                                 airProgram.Path() + "| |" + escaped + R"(|"}<QeLPreloadMessageToGameEnd>)"}};
    };
    EXPECT_EQ(air->Ask(29), message(""));
    EXPECT_EQ(air->Ask(29, "secret \"\\\n\x1f/é\xff%s"), message("secret \\\"\\\\\\u000a\\u001f/é\xff%s"));
    EXPECT_THAT(TakeLog(), Not(HasSubstr("secret")));
}

// Ending the game alone takes one wait of two seconds; ending both children takes two waits.
TEST_F(ServerController, KillsTheGameOnRequest) {
    Start();
    const uint32 id = LaunchGame();
    EXPECT_THAT(air->Ask(34), IsEmpty());
    EXPECT_THAT(clock.waits.Take(), ElementsAre(2000));
    EXPECT_TRUE(Ends(id));
    EXPECT_TRUE(IsRunning(VANTORPROCESSTYPE_AIR));
    EXPECT_EQ(exits, 0);
}

// CheckGameTerminationState sends the client type 2 with the game's directory as long as the game
// has not announced its end. After type 1 or 7 the game gets 20 seconds and is then ended and
// forgotten, so the same check stays silent. The client receives the announced type, without its
// payload.
TEST_F(ServerController, AStoppedGameIsEndedAndIsNoCrash) {
    Start();
    for (const int type : {1, 7}) {
        const uint32 id = LaunchGame();
        VantorServerController_CheckGameTerminationState();
        EXPECT_EQ(air->Settle(), (Messages{{2, Absolute("the game") + "/"}}));

        game->Ask(type, "dropped");
        EXPECT_THAT(clock.waits.Take(), ElementsAre(20'000));
        EXPECT_TRUE(Ends(id));
        EXPECT_EQ(IdOf(VANTORPROCESSTYPE_GAME), 0u);
        VantorServerController_CheckGameTerminationState();
        EXPECT_EQ(air->Settle(), Messages{{type}});
    }
}

// The client hears of type 1 only after the game has gone. The game's own exit must cut the wait
// of 20 seconds short, hence the bound of 15.
TEST_F(ServerController, AStoppedGameMayExitByItselfBeforeTheClientIsTold) {
    Start();
    const uint32 id = LaunchGame();
    clock.waitsAreReal = true;
    game->Send(1);
    // Taking one wait blocks until the controller has entered it, so the silence checked next
    // falls within that wait.
    clock.waits.Take(1);
    EXPECT_TRUE(air->IsQuietFor(100));
    EXPECT_TRUE(processIsApplicationRunning(id));
    gameProgram.Quit();
    EXPECT_LT(MillisecondsTaken([&] { game->Settle(); }), 15'000);
    EXPECT_EQ(air->Settle(), Messages{{1}});
}

// The directory runs up to the last slash and includes it: 1 + 200 + 1 + 200 + 1 = 403 characters,
// which must arrive uncut although no game was launched.
TEST_F(ServerController, ACrashNamesTheWholeOfALongDirectory) {
    Start();
    const std::string directory = "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/";
    VantorProcessHelper_OverrideGamePath((directory + "game.bin").c_str());
    VantorServerController_CheckGameTerminationState();
    EXPECT_EQ(air->Settle(), (Messages{{2, directory}}));
}

// Every row ends both children and calls the exit callback once. A close from the client allows 60
// seconds per child and is passed to the game without its payload. A malformed header, with size
// 20 instead of 16, version 9 instead of 1 or a type above 40, allows 2 seconds and passes nothing
// on.
TEST_F(ServerController, CloseAndMalformedMessagesEndBothChildren) {
    const struct {
        std::optional<RawPeer>& from;
        std::string bytes;
        uint32 wait;
        Messages toGame;
        bool startsAgain;
    } cases[] = {
        {air, Frame(3, "dropped"), 60'000, {{3}}, true},
        {air, Header(20, 1, 11, 0), 2000, {}, false},
        {game, Header(16, 9, 12, 0), 2000, {}, false},
        {launcher, Frame(42), 2000, {}, false},
    };
    for (const auto& row : cases) {
        Start();
        const uint32 gameId = LaunchGame();
        row.from->Write(row.bytes);
        // The exchange resets the counter for the next row. Two calls counted by then would be
        // reset as well, so the condition would fail for good.
        EXPECT_TRUE(Eventually([&] { return exits.exchange(0) == 1; }));
        EXPECT_THAT(clock.waits.Take(), ElementsAre(row.wait, row.wait));
        // The peer is a socket of the test itself, so it can be read whether or not the game's
        // process still runs.
        EXPECT_EQ(game->Settle(), row.toGame);
        EXPECT_TRUE(Ends(gameId));
        EXPECT_TRUE(Eventually([] { return !IsRunning(VANTORPROCESSTYPE_AIR); }));

        // Only a CLOSE ends the started state, so that the same controller may launch a new client.
        errors.Take();
        EXPECT_EQ(VantorServerController_Start(), row.startsAgain);
        EXPECT_EQ(IsRunning(VANTORPROCESSTYPE_AIR), row.startsAgain);
        errors.Take();
        clock.waits.Take();
    }
}

// Supervision.

TEST_F(ServerController, UpdateGivesUpOnASilentClient) {
    Start();
    clock.Advance(10 + 149);
    VantorServerController_Update();
    air->Ask(4);
    clock.Advance(149);
    VantorServerController_Update();
    EXPECT_EQ(exits, 0);

    clock.Advance(1);
    VantorServerController_Update();
    EXPECT_TRUE(Eventually([] { return !IsRunning(VANTORPROCESSTYPE_AIR); }));
    VantorServerController_Update();
    VantorServerController_Stop();
    VantorServerController_Update();
    EXPECT_EQ(errors.Take(), (Messages{{5, "Contact with Air lost  version 1.\n"},
                                       {5, "Contact with Air lost version 2.\n"}}));
    EXPECT_EQ(exits, 2);
}

// The limit counts from the game's own last message: heard at second 100, it is spared at 249 and
// ended at 250. Later updates must not tell the client again, and losing the game does not call
// the exit callback.
TEST_F(ServerController, UpdateKillsASilentGameAndReportsItOnce) {
    Start();
    LaunchGame();
    clock.Advance(100);
    game->Ask(4);
    clock.Advance(149);
    // The client has been silent for 249 seconds by now and would otherwise be given up as well.
    air->Ask(4);
    VantorServerController_Update();
    EXPECT_THAT(clock.waits.Take(), IsEmpty());

    clock.Advance(1);
    VantorServerController_Update();
    EXPECT_THAT(clock.waits.Take(), ElementsAre(2000));
    EXPECT_TRUE(Eventually([] { return !IsRunning(VANTORPROCESSTYPE_GAME); }));
    VantorServerController_Update();
    VantorServerController_Update();
    Messages told = air->Settle();
    // Advancing the clock also sets off heartbeats to the client, which do not matter here.
    std::erase(told, Message{4});
    EXPECT_EQ(told, Messages{{2}});
    EXPECT_EQ(exits, 0);
}

// Removing.

TEST_F(ServerController, RemoveClosesEverythingButLeavesTheChildren) {
    const int descriptors = CountOpenDescriptors();
    Start();
    const uint32 id = LaunchGame();
    EXPECT_EQ(VantorServerController_Remove(), 1);
    for (std::optional<RawPeer>* peer : {&launcher, &air, &game}) {
        EXPECT_TRUE((*peer)->SeesTheEnd());
        // The test's own sockets would otherwise count as left open.
        peer->reset();
    }
    EXPECT_TRUE(processIsApplicationRunning(id));
    EXPECT_THROW(airPort.Connect(), std::system_error);

    airProgram.Quit();
    gameProgram.Quit();
    // Handles of the children may outlive Remove, so the process helper is set up again to end
    // both and release them before the descriptors are counted.
    VantorProcessHelper_Init("", "", "");
    VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_AIR);
    VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_GAME);
    VantorProcessHelper_Remove();
    EXPECT_TRUE(Eventually([&] { return CountOpenDescriptors() <= descriptors; }));
}

TEST_F(ServerController, RemoveIsNotHeldUpByALaunchOrABlockedRelay) {
    Start();
    clock.waitsAreReal = true;
    // The launch stays in its real wait, and taking that wait shows that it has got there.
    air->Send(0);
    clock.waits.Take(1);
    // The payload exceeds the buffers and the client reads just its beginning, so the relay is
    // stuck halfway when Remove is called.
    game->Send(12, std::string(kMoreThanBuffersHold, 'x'));
    EXPECT_EQ(air->Read(32).size(), 32u);
    VantorServerController_Remove();
    EXPECT_THAT(TakeLog(), Not(HasSubstr("failed to shut down")));
}

TEST_F(ServerController, RemoveWaitsForACallbackOnAnotherOfTheHostsThreads) {
    ASSERT_EQ(Init(), 1);
    std::atomic<int> stage = 0;
    // The callback announces itself with stage 1, lingers until Remove has withdrawn the client's
    // server and then for another 200 milliseconds. If Remove returned without waiting for it, the
    // stage would still be 1.
    VantorServerController_SetErrorCallback(&stage, [](void* userData, int, const char*) {
        std::atomic<int>& stage = *static_cast<std::atomic<int>*>(userData);
        stage = 1;
        Eventually([] { return !VantorServerController_GetAirServer(); });
        std::this_thread::sleep_for(200ms);
        stage = 2;
    });
    std::filesystem::remove(airProgram.Path());
    const std::jthread verifying(VantorServerController_VerifyAllNeededFilesExist);
    ASSERT_TRUE(Eventually([&] { return stage == 1; }));
    VantorServerController_Remove();
    EXPECT_EQ(stage, 2);
}

// Start sits in its first wait of five seconds when Remove is called. It has to return sooner than
// that wait would end, and the missing program must not be reported to a host that has removed the
// controller.
TEST_F(ServerController, RemoveEndsAStartAndItsFailureIsNoLongerReported) {
    ASSERT_EQ(Init(), 1);
    std::filesystem::remove(airProgram.Path());
    clock.waitsAreReal = true;
    std::jthread starting(VantorServerController_Start);
    clock.waits.Take(1);
    VantorServerController_Remove();
    EXPECT_LT(MillisecondsTaken([&] { starting.join(); }), 5000);
    EXPECT_THAT(errors.Take(), IsEmpty());
}

// Refuses one allocation per run, from the first to the 39th, and expects the number of open
// descriptors to be restored after each Remove.
TEST_F(ServerController, SurvivesTheFailureOfAnAllocationInInitStartOrRemove) {
    const int descriptors = CountOpenDescriptors();
    // A missing program alone does not make Start return 0, so a failure counted below comes from
    // a refused allocation.
    std::filesystem::remove(airProgram.Path());
    // Init's many requests for the process table would hide the later ones, so the count starts twice.
    for (const bool afterInit : {false, true}) {
        int failures = 0;
        for (int failAt = 1; failAt < 40; ++failAt) {
            AllocationWatch watch;
            watch.failAt = afterInit ? 0 : failAt;
            const int initialized =
                VantorServerController_Init("", launcherPort.Number(), airProgram.Path(), airPort.Number(),
                                            "", gamePort.Number(), nullptr, nullptr, nullptr, nullptr);
            // Counting goes on from what Init has used, so with failAt 1 the next request after
            // Init is the one refused.
            watch.failAt = afterInit ? watch.allocations + failAt : 0;
            failures += !initialized || !VantorServerController_Start();
            VantorServerController_Remove();
            // The check below may allocate and must not be refused itself.
            watch.failAt = 0;
            ASSERT_EQ(CountOpenDescriptors(), descriptors) << failAt;
        }
        // Without a failure the refusals would have missed the code under test.
        EXPECT_GT(failures, 0);
    }
}

// Messages that launch, relay, kill and close arrive from three peers while the host calls in and
// then removes the controller. The exit callback sends through the controller itself. No such
// callback may run once Remove has returned, because Host lives for one round.
TEST_F(ServerController, RemoveMayRaceWithAnyTraffic) {
    Vantor_LogDisable();
    struct Host {
        std::atomic<int> calls = 0;
        std::atomic<bool> removed = false;
    };
    for (int round = 0; round < 25; ++round) {
        Host host;
        Start();
        VantorServerController_SetExitCallback(&host, [](void* userData) {
            Host& host = *static_cast<Host*>(userData);
            ++host.calls;
            VantorServer_SendMessageToAllClients(nullptr, 20, "exiting");
            std::this_thread::sleep_for(100us);
            EXPECT_FALSE(host.removed);
        });
        // Each message waits for something to come back, so the loop ends when Remove closes the
        // connection.
        const auto chatter = [](RawPeer& peer, std::vector<int> types) {
            for (std::size_t i = 0; peer.Send(types[i % types.size()], "1.0 x") && peer.Receive(); ++i) {
            }
        };
        const std::jthread threads[] = {
            std::jthread(chatter, std::ref(*air), std::vector{11, 0, 27, 34, 13, 29, 3, 28, 34}),
            std::jthread(chatter, std::ref(*game), std::vector{12, 1, 8, 4, 7}),
            std::jthread([&] {
                for (int running; launcher->Send(41) && !host.removed; std::this_thread::sleep_for(200us)) {
                    VantorProcessHelper_IsProcessRunning(VANTORPROCESSTYPE_GAME, &running);
                    VantorServerController_CheckGameTerminationState();
                }
            }),
        };
        // The first round waits for one exit call and the last for 25, so Remove meets the traffic
        // at different moments.
        EXPECT_TRUE(Eventually([&] { return host.calls > round; }));
        EXPECT_EQ(VantorServerController_Remove(), 1);
        // From here on a late callback fails its check. The flag also stops the launcher's thread.
        host.removed = true;
    }
}

} // namespace
} // namespace Zorv::Testing
