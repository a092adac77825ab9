/*
 * Plays the launcher on a loopback socket and drives the game's side of the connection through its
 * C functions. The fixture listens from construction on; its Start initialises the controller,
 * lets it connect and hands back the accepted end as a RawPeer. Tests call the controller and read
 * the raw messages at that end, or send messages and watch the callbacks and the log. The
 * controller is one global object, so whatever a test leaves initialised is removed in the
 * fixture's destructor.
 */
#include "Support/Allocations.h"
#include "Support/TestChild.h"
#include "Vantor/Game/VantorGameController.h"
#include "Vantor/IpcTest.h"
#include "Vantor/Support/VantorLog.h"
#include "ZorvConcurrency/MultiProcess/Process.h"
#include "ZorvConcurrency/MultiProcess/ProcessEnumerator.h"

#include <future>

namespace Zorv::Testing {
namespace {

class GameController : public IpcTest {
protected:
    GameController() { port.Listen(); }
    // Runs before the members go and before the check in ~IpcTest that no connection thread is
    // left. After a test that has removed the controller itself, this call only fails and logs.
    ~GameController() override { VantorGameController_Remove(); }

    RawPeer Start() {
        EXPECT_EQ(VantorGameController_Init("", nullptr), 1);
        EXPECT_EQ(VantorGameController_Start(port.Number()), 1);
        // The port has been listening since the constructor, so the connection can be made before
        // Accept takes it.
        return RawPeer(port.Accept());
    }

    static bool IsHung() {
        // Neither of the two real answers. If the call left it alone, -1 would read as hung and
        // the tests that expect false would notice.
        int hung = -1;
        EXPECT_EQ(VantorGameController_AreProcessesHung(&hung), 1);
        return hung;
    }

    const LoopbackPort port;
    Inbox<std::string> heard;
};

TEST_F(GameController, EveryCallFailsBeforeInitAndAfterRemove) {
    int out = 0;
    const std::function<int()> calls[] = {
        [] { return VantorGameController_SetExitCallback(nullptr, nullptr); },
        [] { return VantorGameController_SetReceiveChatMessageCallback(nullptr, nullptr); },
        [&] { return VantorGameController_Start(port.Number()); },
        [] { return VantorGameController_SendChatMessage("x"); },
        [&] { return VantorGameController_AreProcessesHung(&out); },
        [&] { return VantorGameController_IsAlive(&out); },
        [] { return VantorGameController_SetAlive(1); },
        VantorGameController_SendShutdownMessage,
        VantorGameController_KillProcesses,
        VantorGameController_Remove,
    };
    // The first round covers the time before any Init, the second the time after a Remove, with
    // the same list of calls.
    for (int round = 0; round < 2; ++round) {
        for (const auto& call : calls) {
            EXPECT_EQ(call(), 0);
            EXPECT_EQ(TakeLog(), "ERROR: VantorGameControllerStruct is not yet initialized.\n");
        }
        VantorGameController_Init("", "");
        // Initialised but not started, so the send is refused. Remove still succeeds, although it
        // has no connected socket to shut down and logs that.
        EXPECT_EQ(VantorGameController_SendChatMessage("not connected"), 0);
        EXPECT_EQ(VantorGameController_Remove(), 1);
        EXPECT_EQ(TakeLog(),
                  "ERROR: Cannot send messages when the MessageAgent isn't started.\n"
                  "INFO: [VantorClient_Delete] ErrorWARNING: Unable to shutdown the client socket.\n");
    }
}

TEST_F(GameController, ReportsItsState) {
    RawPeer launcher = Start();
    EXPECT_EQ(VantorGameController_SendGameLaunchedMessage(), 1);
    EXPECT_EQ(VantorGameController_SendGameConnectedToServerMessage(), 1);
    EXPECT_EQ(VantorGameController_SendGameVersionMismatchMessage(), 1);
    // The percent sign shows that chat text is not taken as a format. The null text on the next
    // line arrives as a message with an empty payload.
    EXPECT_EQ(VantorGameController_SendChatMessage("gg %s"), 1);
    EXPECT_EQ(VantorGameController_SendChatMessage(nullptr), 1);
    EXPECT_EQ(VantorGameController_SendGameAbandonedMessage(), 1);
    EXPECT_EQ(VantorGameController_SendShutdownMessage(), 1);
    // The connection keeps its order, so all that was sent before the reply to Settle's own
    // message is in the list, in the order of the calls.
    EXPECT_EQ(launcher.Settle(), (Messages{{8}, {10}, {9}, {12, "gg %s"}, {12}, {7}, {1}}));
}

TEST_F(GameController, CallsBackOnlyForCloseChatAndMalformedMessages) {
    RawPeer launcher = Start();
    // Chat without a callback is dropped silently, while the close message below logs a warning.
    // That Ask waits for the handling of both.
    launcher.Send(11, "nobody listens");
    launcher.Ask(3);
    EXPECT_THAT(TakeLog(), HasSubstr("WARNING: No VantorGameController \"Exit\" handler provided."));

    VantorGameController_SetExitCallback(
        &heard, [](void* inbox) { static_cast<Inbox<std::string>*>(inbox)->Add("exit"); });
    VantorGameController_SetReceiveChatMessageCallback(&heard, [](void* inbox, const char* text) {
        static_cast<Inbox<std::string>*>(inbox)->Add(text ? text : "null");
    });
    // The range goes one past the known types below and two above. Type 11 expects {"text"}, 3 and
    // 41 expect {"exit"}, and 20 or -1 expect an empty list, since the bool serves as the vector's
    // element count.
    for (int type = -1; type <= 42; ++type) {
        EXPECT_THAT(launcher.Ask(type, "text"), IsEmpty());
        const std::vector<std::string> expected(type == 3 || type == 11 || type > 40,
                                                type == 11 ? "text" : "exit");
        EXPECT_EQ(heard.Take(), expected) << type;
    }
    // Without a payload the callback gets a null pointer and not an empty string.
    launcher.Ask(11);
    EXPECT_THAT(heard.Take(), ElementsAre("null"));
}

TEST_F(GameController, IsHungAfterMoreThan149SecondsWithoutAHeartbeat) {
    RawPeer launcher = Start();
    // Chat at 149 seconds must not restart the count, or one second more would not make 150 and
    // hung. The heartbeat, type 4, does restart it, which the second round proves.
    for (int round = 0; round < 2; ++round) {
        clock.Advance(149);
        launcher.Ask(11, "only a heartbeat counts");
        EXPECT_FALSE(IsHung());
        clock.Advance(1);
        EXPECT_TRUE(IsHung());
        launcher.Ask(4);
    }
    // A clock set back makes the time since the last heartbeat negative. Taken as unsigned, it
    // would be huge and count as hung.
    clock.Advance(-1000);
    EXPECT_FALSE(IsHung());
}

TEST_F(GameController, KillsTheProcessesOfBothPaths) {
    // It also kills by two fixed names, and a test must never hit a process that is not its own.
    bool foreign = false;
    processEnumerate(&foreign, [](void* found, const ProcessInfo& info) {
        // The comparison ignores case, and a process without a base name is passed over.
        for (const char* name : {"Tessapine", "obrunt"})
            *static_cast<bool*>(found) |= info.baseName && strcasecmp(info.baseName, name) == 0;
        return true;
    });
    if (foreign)
        GTEST_SKIP() << "A program of the real launched set is running";

    // The first program is given to the controller by path, the second by name. The third is not
    // given at all and has to survive.
    const TestChildProgram programs[3];
    ProcessHandle processes[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(processLaunchWithArgs(programs[i].Path(), nullptr, {}, &processes[i]));
        programs[i].ReportOf(processGetId(processes[i]));
    }
    VantorGameController_Init(programs[0].Path(), programs[1].Name().c_str());
    EXPECT_EQ(VantorGameController_KillProcesses(), 1);
    EXPECT_EQ(processWait(processes[0], kPatienceMs), kProcessEnded);
    EXPECT_EQ(processWait(processes[1], kPatienceMs), kProcessEnded);
    EXPECT_TRUE(processIsRunning(processes[2]));
}

TEST_F(GameController, WhatWasSentBeforeRemoveArrives) {
    Vantor_LogDisable();
    for (int round = 0; round < 20; ++round) {
        RawPeer launcher = Start();
        // Reads and replies on a thread of its own while the test sends. Receive yields nothing
        // once the connection has ended, so the count is of all that arrived before that.
        auto received = std::async(std::launch::async, [&] {
            int count = 0;
            for (; launcher.Receive(); ++count)
                launcher.Send(RawPeer::kReply);
            return count;
        });
        for (int i = 0; i < 200; ++i)
            VantorGameController_SendChatMessage("a line of chat");
        VantorGameController_SendShutdownMessage();
        VantorGameController_Remove();
        // 200 lines of chat and one shutdown message. Anything that Remove dropped from the queue
        // would make the count smaller.
        ASSERT_EQ(received.get(), 201);
    }
}

TEST_F(GameController, NoCallbackRunsAfterRemoveHasReturned) {
    Vantor_LogDisable();
    // Lives on the stack of one round, so a callback after Remove would see the flag set or touch
    // an object that is gone.
    struct Host {
        std::atomic<int> calls = 0;
        std::atomic<bool> removed = false;
    };
    for (int round = 0; round < 50; ++round) {
        Host host;
        RawPeer launcher = Start();
        VantorGameController_SetReceiveChatMessageCallback(&host, [](void* userData, const char* text) {
            Host& host = *static_cast<Host*>(userData);
            ++host.calls;
            // Sending from inside the callback means that Remove can also meet a callback that is
            // busy in the library itself.
            VantorGameController_SendChatMessage(text);
            std::this_thread::sleep_for(100us);
            EXPECT_FALSE(host.removed);
        });
        // Ends by itself when Remove closes the connection and a send or read fails. It is
        // declared after the launcher, so it is joined before the launcher is destroyed.
        const std::jthread traffic([&] {
            while (launcher.Send(11, "echo") && launcher.Receive()) {
            }
        });
        // Varies the moment of the Remove: round 7 waits for more than 7 % 5 = 2 calls, thus at
        // least three.
        ASSERT_TRUE(Eventually([&] { return host.calls > round % 5; }));
        EXPECT_EQ(VantorGameController_Remove(), 1);
        host.removed = true;
    }
}

TEST_F(GameController, SurvivesTheFailureOfAnyAllocation) {
    Vantor_LogDisable();
    const int descriptors = CountOpenDescriptors();
    int failures = 0;
    for (int failAt = 1; failAt < 60; ++failAt) {
        AllocationWatch watch;
        watch.failAt = failAt;
        // Start is not tried when Init fails, so a round adds at most one failure.
        failures += !VantorGameController_Init("a", "b") || !VantorGameController_Start(port.Number());
        VantorGameController_Remove();
        watch.failAt = 0;
        // Whichever step failed, Remove has to give back each descriptor opened in the round.
        ASSERT_EQ(CountOpenDescriptors(), descriptors) << failAt;
    }
    // More than three failures show that the injected ones are felt. Fewer than 50 in 59 rounds
    // leave at least ten that succeed, so the range reaches beyond the last allocation.
    EXPECT_GT(failures, 3);
    EXPECT_LT(failures, 50);
}

} // namespace
} // namespace Zorv::Testing
