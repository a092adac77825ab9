#pragma once

#include "Support/TestChild.h"
#include "Vantor/IpcTest.h"
#include "Vantor/Launcher/VantorProcessHelper.h"
#include "Vantor/Launcher/VantorServerController.h"
#include "ZorvConcurrency/MultiProcess/Process.h"

namespace Zorv::Testing {

/// A launcher whose children are real processes that only report their start. The test itself speaks for
/// them on the three ports.
class LauncherTest : public IpcTest {
protected:
    /// Ends the children that an earlier test left to the process helper, which would otherwise refuse the
    /// first launch here and give their ids.
    LauncherTest() {
        VantorProcessHelper_Init("", "", "");
        for (const int type : {VANTORPROCESSTYPE_AIR, VANTORPROCESSTYPE_GAME})
            VantorProcessHelper_EndProcess(type);
        VantorProcessHelper_Remove();
        clock.waits.Take();
    }
    ~LauncherTest() override { VantorServerController_Remove(); }

    int Init(const VantorPatcherFunctions* patcher = nullptr) {
        return VantorServerController_Init(
            launcherProgram.Path(), launcherPort.Number(), airProgram.Path(), airPort.Number(),
            gameProgram.Path(), gamePort.Number(), &exits,
            [](void* count) { ++*static_cast<std::atomic<int>*>(count); },
            [](void* userData, int type, const char* text) {
                EXPECT_EQ(userData, nullptr);
                errors.Add({type, text});
            },
            patcher);
    }

    /// Initialises, starts, and connects to all three ports.
    void Start(const VantorPatcherFunctions* patcher = nullptr) {
        ASSERT_EQ(Init(patcher), 1);
        ASSERT_EQ(VantorServerController_Start(), 1);
        launcher.emplace(launcherPort.Connect()).Settle();
        air.emplace(airPort.Connect()).Settle();
        game.emplace(gamePort.Connect()).Settle();
        clock.waits.Take();
    }

    /// Has the game launched and returns its process id.
    uint32 LaunchGame() {
        air->Ask(0);
        EXPECT_THAT(clock.waits.Take(), ElementsAre(5000, 5000));
        EXPECT_TRUE(IsRunning(VANTORPROCESSTYPE_GAME));
        return IdOf(VANTORPROCESSTYPE_GAME);
    }

    static uint32 IdOf(VantorProcessType type) {
        uint32 id = 0;
        VantorProcessHelper_GetProcessId(type, &id);
        return id;
    }

    static bool IsRunning(VantorProcessType type) {
        int running = -1;
        EXPECT_EQ(VantorProcessHelper_IsProcessRunning(type, &running), 1);
        return running;
    }

    static bool Ends(uint32 id) {
        return id != 0 && Eventually([&] { return !processIsApplicationRunning(id); });
    }

    const TestChildProgram launcherProgram{"a launcher"};
    const TestChildProgram airProgram{"the client"};
    const TestChildProgram gameProgram{"the game"};
    const LoopbackPort launcherPort, airPort, gamePort;
    std::optional<RawPeer> launcher, air, game;

    std::atomic<int> exits = 0;
    static inline Inbox<Message> errors;
};

} // namespace Zorv::Testing
