/*
 * Runs the launcher's single controller, which owns three message ports and watches over the AIR
 * client and the game through the process helper. Init creates it in a process-wide slot, clears
 * away leftover processes and opens the launcher's port. A start call then opens the other two
 * ports and launches the AIR client. From then on the host's calls to Update compare process
 * states and heartbeats, and turn what they find into kills, messages and callbacks. The entry
 * points look the controller up in the slot, so Init has to come first.
 */
#include "Vantor/Launcher/VantorServerController.h"

#include "Vantor/Launcher/VantorPatcher.h"
#include "Vantor/Launcher/VantorProcessHelper.h"
#include "Vantor/Launcher/VantorServerControllerStruct.h"
#include "Vantor/Support/VantorClock.h"
#include "ZorvStandard/SystemHooks/PathFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace {

using Controller = VantorServerControllerStruct;
using Slot = Controller::Slot;

constexpr uint_size kMaxArgumentsLength = 2000;
// Added to the time of the start, as the client needs a while before its first heartbeat.
constexpr uint32 kAirGraceSeconds = 10;

// Kept outside the controller, so it can be set before Init and outlasts Remove.
constinit std::atomic<int> gRegisteredWindow = 0;

bool Open(Controller& controller, const Controller::Endpoint& endpoint, VantorErrorType error,
          const char* text) {
    // Gives a non-zero result when the port is open; otherwise the error is raised and its 0 is
    // returned.
    return VantorServer_Start(endpoint.Server(), endpoint.Port()) || controller.RaiseError(error, text);
}

int Start(Controller& controller, const char* commandLine) {
    // The exchange tests and sets in one step, so of two threads that start at once only one goes
    // on.
    if (controller.started.exchange(true))
        return controller.RaiseError(VANTORERRORTYPE_GENERIC, "The controller is already started.\n");
    // Dated into the future: a start at second 100 counts as a heartbeat at second 110, and
    // silence is measured from there.
    controller.air.lastHeartbeat = Vantor_GetTimeSeconds() + kAirGraceSeconds;

    // The results of both openings are ignored. A port that fails raises its error, but the launch
    // still goes ahead and the function returns 1.
    Open(controller, controller.air, VANTORERRORTYPE_AIRCOMMSTART,
         "Unable to start communications for air.\n");
    Open(controller, controller.game, VANTORERRORTYPE_GAMECOMMSTART,
         "Unable to start communications for game.\n");
    // The callback is called directly, not through RaiseError, because the helper has already
    // logged this text. A refused launch is only logged by the helper and does not reach the
    // callback.
    if (VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_AIR, commandLine) == VantorLaunchResult::Failed)
        controller.callbacks.Call(controller.errorCallback, VANTORERRORTYPE_AIRPROCESSSTART,
                                  kVantorLaunchFailure);
    return 1;
}

bool IsRunning(VantorProcessType type) {
    int running = 0;
    VantorProcessHelper_IsProcessRunning(type, &running);
    return running;
}

bool IsSilent(const Controller::Endpoint& endpoint) {
    return Vantor_SecondsSince(endpoint.lastHeartbeat) >= kVantorSilenceLimitSeconds;
}

void Supervise(Controller& controller) {
    // All three states are read before anything is killed. The wait for the AIR client below takes
    // time, which would otherwise count towards the game's silence.
    const bool airRuns = IsRunning(VANTORPROCESSTYPE_AIR);
    const bool gameRuns = IsRunning(VANTORPROCESSTYPE_GAME);
    const bool gameIsSilent = IsSilent(controller.game);

    if (!airRuns || IsSilent(controller.air)) {
        // While the game still runs, the loss of the AIR client raises no error, but the client is
        // still ended and the exit callback still runs.
        if (!gameRuns) {
            controller.RaiseError(VANTORERRORTYPE_AIRHEARTBEAT, airRuns
                                                                    ? "Contact with Air lost  version 1.\n"
                                                                    : "Contact with Air lost version 2.\n");
        }
        controller.WaitAndKill(VANTORPROCESSTYPE_AIR, Controller::kKillWaitMs);
        controller.callbacks.Call(controller.exitCallback);
    }

    // Stores this step's state and fetches the last one, so a crash is reported at the change
    // only: if four steps see the game as running, running, gone, gone, the message goes out in
    // the third. A silent game killed here is found gone by a later step and is then reported the
    // same way, unless it is marked as stopped normally.
    const bool gameRan = controller.gameWasRunning.exchange(gameRuns);
    if (gameRuns && gameIsSilent)
        controller.WaitAndKill(VANTORPROCESSTYPE_GAME, Controller::kKillWaitMs);
    else if (!gameRuns && gameRan && !controller.gameStoppedNormally)
        controller.air.Send(VANTORMESSAGETYPE_GAMECLIENT_CRASHED);
}

} // namespace

Controller::Endpoint::Endpoint(int port, MessageArrivedCallback handler) : mPort(port) {
    // The handler is set before the port is opened, which happens later in Open, so no message can
    // arrive without one.
    VantorServer_Create(&mServer);
    VantorServer_SetMessageArrivedCallback(mServer, nullptr, handler);
}

Controller::VantorServerControllerStruct(int launcherPort, int airPort, int gamePort,
                                         const VantorPatcherFunctions* patcherFunctions)
    : launcher(launcherPort, VantorServerController_OnLauncherMessage),
      air(airPort, VantorServerController_OnAirMessage),
      game(gamePort, VantorServerController_OnGameMessage),
      patcherFunctions(patcherFunctions) {}

void Controller::Stop() {
    // The callbacks are closed before anything else and drained only after the joins, because
    // until then a reader may still be inside a handler.
    callbacks.Close();
    // Also wakes a launch that is pausing. If one runs on a reader thread, the join below need not
    // sit out its remaining seconds.
    VantorProcessHelper_Remove();

    // All are stopped before any is joined: the reader of one port may be blocked in a write to another.
    const auto endpoints = {&launcher, &air, &game};
    for (const Endpoint* endpoint : endpoints)
        VantorServer_Stop(endpoint->Server());
    for (const Endpoint* endpoint : endpoints)
        VantorServer_Join(endpoint->Server());
    callbacks.Drain();
}

// Returns 0 in every case, so callers can use it as their own failure result or after `||`.
int Controller::RaiseError(VantorErrorType type, const char* text) {
    Vantor_Fail(text);
    callbacks.Call(errorCallback, type, text);
    return 0;
}

// The process helper is shared by successive controllers. One that has been replaced but is still
// finishing a step must not kill the children of its successor; with an empty slot there is no
// successor to harm.
bool Controller::MayTouchProcesses() const {
    const std::shared_ptr<Controller> current = Slot::Get();
    return !current || current.get() == this;
}

void Controller::WaitAndKill(VantorProcessType type, uint32 timeoutMs) const {
    if (MayTouchProcesses())
        VantorProcessHelper_WaitAndKillProcess(type, timeoutMs);
}

int VantorServerController_Init(const char* launcherPath, int launcherPort, const char* airPath, int airPort,
                                const char* gamePath, int gamePort, void* exitUserData,
                                VantorExitCallback exitCallback, VantorErrorCallback errorCallback,
                                const VantorPatcherFunctions* patcherFunctions) {
    return Vantor_Guard([&] {
        // Holding this reference keeps the controller alive until the end of Init, even if another
        // thread removes it meanwhile.
        const std::shared_ptr<Controller> controller =
            Slot::Create(launcherPort, airPort, gamePort, patcherFunctions);
        // The setters and the patcher's set-up find the controller through the slot, so they must
        // follow Create. The callbacks come first so that a port that fails to open below is
        // reported to the host.
        VantorServerController_SetExitCallback(exitUserData, exitCallback);
        VantorServerController_SetErrorCallback(nullptr, errorCallback);
        VantorPatcher_Init();

        // Must precede the two terminations, which look up their paths in the helper and are
        // refused before its Init.
        VantorProcessHelper_Init(launcherPath, airPath, gamePath);
        VantorProcessHelper_TerminateProcesses(VANTORPROCESSTYPE_GAME);
        VantorProcessHelper_TerminateProcesses(VANTORPROCESSTYPE_AIR);
        return Open(*controller, controller->launcher, VANTORERRORTYPE_COMMUNICATIONSTART,
                    "Unable to start communications for vantor.\n");
    });
}

int VantorServerController_Start() {
    return VantorServerController_StartArgs(nullptr);
}

int VantorServerController_StartArgs(const char* arguments) {
    return Slot::With([&](Controller& controller) {
        // Looks at no more than 2,001 characters: a text of exactly 2,000 passes, and a longer one
        // is refused without being read to its end.
        if (arguments && Zorv::std_strnlen(arguments, kMaxArgumentsLength + 1) > kMaxArgumentsLength)
            return Vantor_Fail("Failed because arguments passed are too long.\n");
        // With port 9000 and the arguments `abc` the text ends in `-- 9000 abc`, and with null in
        // `-- 9000`. The helper hands the whole line to the AIR client as one argument.
        const std::string commandLine =
            Zorv::StringPrintf(R"(-runtime .\ -nodebug META-INF\AIR\application.xml .\ -- %d%s%s)",
                               controller.air.Port(), arguments ? " " : "", Zorv::OrEmpty(arguments));
        return VantorServerController_StartWithCommandLine(commandLine.c_str());
    });
}

int VantorServerController_StartWithCommandLine(const char* commandLine) {
    return Slot::With([&](Controller& controller) { return Start(controller, commandLine); });
}

int VantorServerController_Stop() {
    return Slot::With([](Controller& controller) {
        // Ends the supervision by Update and lets a later start pass the check in Start.
        controller.started = false;
        return 1;
    });
}

int VantorServerController_Remove() {
    return Slot::Remove();
}

int VantorServerController_VerifyAllNeededFilesExist() {
    return Slot::With([](Controller& controller) {
        return VantorProcessHelper_VerifyAllNeededFilesExist() ||
               controller.RaiseError(VANTORERRORTYPE_GENERIC,
                                     "One or more of the required applications could not be found.\n");
    });
}

void VantorServerController_CheckGameTerminationState() {
    Vantor_Guard([] {
        const std::shared_ptr<Controller> controller = Slot::Get();
        // This getter is used because it logs nothing before the helper's Init; the empty string
        // it then yields stops the chain below.
        const std::string path = VantorProcessHelper_GetGamePath().value_or("");
        char directory[Zorv::kMaxPath + 1];
        // Unlike the supervision step, this does not ask whether the game ran. The message goes
        // out unless the game is marked as stopped normally, and it carries the directory of the
        // game's path.
        return controller && !controller->gameStoppedNormally && !path.empty() &&
               Zorv::GetPathDirectory(path.c_str(), directory, sizeof directory) &&
               controller->air.Send(VANTORMESSAGETYPE_GAMECLIENT_CRASHED, directory);
    });
}

int VantorServerController_Update() {
    return Slot::With([](Controller& controller) {
        // Before a start, or after Stop, the step does nothing and still returns 1.
        if (controller.started)
            Supervise(controller);
        return 1;
    });
}

int VantorServerController_SetExitCallback(void* userData, VantorExitCallback callback) {
    return Slot::With([&](Controller& controller) {
        return controller.callbacks.Set(controller.exitCallback, userData, callback);
    });
}

int VantorServerController_SetErrorCallback(void* userData, VantorErrorCallback callback) {
    return Slot::With([&](Controller& controller) {
        return controller.callbacks.Set(controller.errorCallback, userData, callback);
    });
}

int VantorServerController_RegisterHWND(int window) {
    gRegisteredWindow = window;
    return 1;
}

int VantorServerController_GetRegisteredHWND() {
    return gRegisteredWindow;
}

VantorServer* VantorServerController_GetAirServer() {
    const std::shared_ptr<Controller> controller = Slot::Get();
    return controller ? controller->air.Server() : nullptr;
}

const VantorPatcherFunctions* VantorPatcher_GetFunctionTable() {
    const std::shared_ptr<Controller> controller = Slot::Get();
    return controller ? controller->patcherFunctions : nullptr;
}

int VantorServer_SendMessageToAllClients(VantorServer* server, int messageType, const char* payload) {
    return Vantor_Guard([&] {
        // A given server is used directly and needs no controller. Null stands for the AIR port of
        // the current controller, and gives 0 when there is none.
        if (server)
            return VantorServer_Broadcast(server, messageType, payload);
        const std::shared_ptr<Controller> controller = Slot::Get();
        return controller ? controller->air.Send(messageType, payload) : 0;
    });
}
