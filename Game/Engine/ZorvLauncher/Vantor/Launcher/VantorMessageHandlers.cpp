#include "Vantor/Launcher/VantorPatcher.h"
#include "Vantor/Launcher/VantorProcessHelper.h"
#include "Vantor/Launcher/VantorServerController.h"
#include "Vantor/Launcher/VantorServerControllerStruct.h"
#include "Vantor/Support/VantorClock.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/FormatString.h"

#include <span>

namespace {

using Controller = VantorServerControllerStruct;
using Zorv::OrEmpty;

constexpr uint32 kCloseWaitMs = 60'000;
constexpr int kAnswerSize = 16'384;

struct Message {
    int type;
    const char* payload;
};

// Launching and ending.

std::string PathOf(VantorProcessType type) {
    std::string path;
    VantorProcessHelper_GetProcessPath(type, path);
    return path;
}

/// Port, launcher, AIR client and payload, each between two `mark`s.
std::string GameCommandLine(const Controller& controller, char mark, const char* payload) {
    std::string line;
    for (const std::string& piece :
         {std::to_string(controller.game.Port()), PathOf(VANTORPROCESSTYPE_LAUNCHER),
          PathOf(VANTORPROCESSTYPE_AIR), std::string(OrEmpty(payload))})
        line += mark + piece + mark + ' ';
    line.pop_back();
    return line;
}

bool LaunchGame(Controller& controller, const std::string& commandLine) {
    controller.game.lastHeartbeat = Vantor_GetTimeSeconds();
    controller.gameStoppedNormally = false;
    return VantorProcessHelper_StartProcess(VANTORPROCESSTYPE_GAME, commandLine.c_str()) ==
           VantorLaunchResult::Started;
}

/// A null `path` is the default game's.
void SelectAndCreateGame(const Controller& controller, const char* path, const char* payload) {
    if (controller.MayTouchProcesses() && VantorProcessHelper_SelectGamePath(path))
        VantorServerController_CreateGameClient(payload);
}

void CreateGame(Controller& controller, Message message) {
    SelectAndCreateGame(controller, nullptr, message.payload);
}

void CreateGameVersion(Controller& controller, Message message) {
    if (!message.payload)
        return;
    const std::string version(message.payload, std::strcspn(message.payload, " "));
    const char* rest = message.payload + version.size();

    char path[Zorv::kMaxPath] = {};
    const bool found = VantorPatcher_GameVersionToPath(version.c_str(), path, sizeof path);
    path[sizeof path - 1] = '\0';
    if (!found)
        Vantor_LogFormat(kVantorError, kVantorEntrySize,
                         "Failed to get path for game version: %s, defaulting to latest\n", version.c_str());
    SelectAndCreateGame(controller, found ? path : nullptr, *rest ? rest + 1 : rest);
}

void PreloadGame(Controller& controller, Message message) {
    uint32 airId = 0;
    VantorProcessHelper_GetProcessId(VANTORPROCESSTYPE_AIR, &airId);
    constexpr uint_size kRoomBesidePayload = 64;
    const char* payload = OrEmpty(message.payload);
    std::string line(Zorv::std_strlen(payload) + kRoomBesidePayload, '\0');
    line.resize(Zorv::FormatString(line.data(), static_cast<uint_size>(line.size()),
                                   "game_client_preload %1 %2 %3 %4", payload, controller.air.Port(),
                                   controller.game.Port(), airId));
    Vantor_LogFormat(kVantorInfo, kVantorEntrySize, "Starting game with command line args: %s\n",
                     line.c_str());

    VantorProcessHelper_TerminateProcesses(VANTORPROCESSTYPE_GAME);
    if (VantorProcessHelper_SelectGamePath(nullptr))
        LaunchGame(controller, line);
}

void KillGame(Controller& controller, Message) {
    controller.WaitAndKill(VANTORPROCESSTYPE_GAME, Controller::kKillWaitMs);
}

void EndGame(Controller& controller, Message message) {
    controller.gameStoppedNormally = true;
    VantorProcessHelper_EndProcess(VANTORPROCESSTYPE_GAME);
    controller.air.Send(message.type);
}

void EndBothAndExit(Controller& controller, uint32 timeoutMs) {
    controller.WaitAndKill(VANTORPROCESSTYPE_GAME, timeoutMs);
    controller.WaitAndKill(VANTORPROCESSTYPE_AIR, timeoutMs);
    controller.callbacks.Call(controller.exitCallback);
}

void Close(Controller& controller, Message message) {
    controller.started = false;
    controller.game.Send(message.type);
    EndBothAndExit(controller, kCloseWaitMs);
}

void Abort(Controller& controller, Message) {
    EndBothAndExit(controller, Controller::kKillWaitMs);
}

// Messages for a preloaded game, which the AIR client passes on.

std::string EscapeForJson(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            escaped += {'\\', c};
        else if (static_cast<uint8>(c) < ' ')
            escaped += Zorv::StringPrintf("\\u%04x", c);
        else
            escaped += c;
    }
    return escaped;
}

void SendPreloadMessage(const Controller& controller, int type, const std::string& members) {
    controller.air.Send(
        type, ("<QeLPreloadMessageToGameStart>{" + members + "}<QeLPreloadMessageToGameEnd>").c_str());
}

/// The payload holds credentials, so none of this is logged.
void SendCredentials(Controller& controller, Message message) {
    SendPreloadMessage(controller, message.type,
                       R"("messageType":"UpdateGameWithCredentials","commandLine":")" +
                           EscapeForJson(GameCommandLine(controller, '|', message.payload)) + '"');
}

void SendPlay(Controller& controller, Message message) {
    SendPreloadMessage(controller, message.type, R"("messageType":"PlayPreloadedGame")");
}

// Patcher requests.

template <int (*kRequest)(const char*)>
void Request(Controller&, Message message) {
    kRequest(message.payload);
}

template <int (*kCancel)()>
void Cancel(Controller&, Message) {
    kCancel();
}

enum class Answer { WhateverWasWritten, EmptyListOnFailure };

template <auto kQuery, Answer kAnswer = Answer::EmptyListOnFailure>
void Query(Controller& controller, Message message) {
    char text[kAnswerSize] = {};
    int result = 0;
    if constexpr (std::is_invocable_v<decltype(kQuery), char*, int>)
        result = kQuery(text, kAnswerSize);
    else
        result = kQuery(OrEmpty(message.payload), text, kAnswerSize);
    text[kAnswerSize - 1] = '\0';
    controller.air.Send(message.type, result != 0 || kAnswer == Answer::WhateverWasWritten ? text : "[]");
}

template <auto kQuery>
constexpr auto Progress = Query<kQuery, Answer::WhateverWasWritten>;

void QueryLatestVersions(Controller& controller, Message message) {
    if (message.payload)
        Query<VantorPatcher_EnumerateLatestGameVersions>(controller, message);
    else
        Vantor_Fail("No arguments for EnumerateLatestGameVersions\n");
}

// Relaying.

template <Controller::Endpoint Controller::*kFrom>
void NoteHeartbeat(Controller& controller, Message) {
    (controller.*kFrom).lastHeartbeat = Vantor_GetTimeSeconds();
}

template <Controller::Endpoint Controller::*kTo>
void Relay(Controller& controller, Message message) {
    (controller.*kTo).Send(message.type, message.payload);
}

void TellAir(Controller& controller, Message message) {
    controller.air.Send(message.type);
}

void NoteLauncherClient(Controller&, Message) {
    Vantor_LogLevel(kVantorInfo, "Received VANTORMESSAGETYPE_LAUNCHERCLIENT\n");
}

// What each port does with each type. Any other type is ignored.

struct Route {
    VantorMessageType type;
    void (*handle)(Controller&, Message);
};

// clang-format off
constexpr Route kLauncherRoutes[] = {
    {VANTORMESSAGETYPE_LAUNCHERCLIENT, NoteLauncherClient},
    {VANTORMESSAGETYPE_INVALID,        Abort},
};

constexpr Route kAirRoutes[] = {
    {VANTORMESSAGETYPE_HEARTBEAT,                            NoteHeartbeat<&Controller::air>},
    {VANTORMESSAGETYPE_CHATMESSAGE_TO_GAME,                  Relay<&Controller::game>},
    {VANTORMESSAGETYPE_GAMECLIENT_CREATE,                    CreateGame},
    {VANTORMESSAGETYPE_GAMECLIENT_CREATE_VERSION,            CreateGameVersion},
    {VANTORMESSAGETYPE_GAMECLIENT_CREATE_CLIENT_AND_PRELOAD, PreloadGame},
    {VANTORMESSAGETYPE_GAMECLIENT_PLAY_PRELOADED_GAME,       SendPlay},
    {VANTORMESSAGETYPE_GAMECLIENT_UPDATE_PRELOADED_GAME_WITH_CREDENTIALS, SendCredentials},
    {VANTORMESSAGETYPE_KILL_GAMECLIENT_PROCESS,              KillGame},
    {VANTORMESSAGETYPE_CLOSE,                                Close},
    {VANTORMESSAGETYPE_INVALID,                              Abort},

    {VANTORMESSAGETYPE_GAMECLIENT_INSTALL_VERSION,   Request<VantorPatcher_InstallGameVersion>},
    {VANTORMESSAGETYPE_GAMECLIENT_INSTALL_PREVIEW,   Request<VantorPatcher_PreviewGameVersion>},
    {VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_VERSION, Request<VantorPatcher_UninstallGameVersion>},
    {VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_PREVIEW, Request<VantorPatcher_PreviewUninstallGameVersion>},

    {VANTORMESSAGETYPE_GAMECLIENT_CANCEL_INSTALL,           Cancel<VantorPatcher_CancelInstallGame>},
    {VANTORMESSAGETYPE_GAMECLIENT_CANCEL_PREVIEW,           Cancel<VantorPatcher_CancelPreviewGame>},
    {VANTORMESSAGETYPE_GAMECLIENT_CANCEL_UNINSTALL,         Cancel<VantorPatcher_CancelUninstallGame>},
    {VANTORMESSAGETYPE_GAMECLIENT_CANCEL_UNINSTALL_PREVIEW, Cancel<VantorPatcher_CancelPreviewUninstallGame>},
    {VANTORMESSAGETYPE_GAMECLIENT_CANCEL_INSTALLED_GAME_VERSION_SIZE,
                                                            Cancel<VantorPatcher_CancelInstalledGameVersionSize>},

    {VANTORMESSAGETYPE_GAMECLIENT_INSTALL_PROGRESS,   Progress<VantorPatcher_GetInstallGameProgress>},
    {VANTORMESSAGETYPE_GAMECLIENT_PREVIEW_PROGRESS,   Progress<VantorPatcher_GetPreviewGameProgress>},
    {VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_PROGRESS, Progress<VantorPatcher_GetUninstallGameProgress>},
    {VANTORMESSAGETYPE_GAMECLIENT_PREVIEW_UNINSTALL_PROGRESS,
                                                      Progress<VantorPatcher_GetPreviewUninstallGameProgress>},
    {VANTORMESSAGETYPE_GAMECLIENT_INSTALLED_GAME_VERSION_SIZE_PROGRESS,
                                                      Progress<VantorPatcher_InstalledGameVersionSizeProgress>},

    {VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_LATEST_VERSIONS,   QueryLatestVersions},
    {VANTORMESSAGETYPE_GAMECLIENT_INSTALLED_GAME_VERSION_SIZE, Query<VantorPatcher_InstalledGameVersionSize>},
    {VANTORMESSAGETYPE_GAMECLIENT_KEEP_INSTALLED_VERSIONS,     Query<VantorPatcher_KeepInstalledVersions>},
    {VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_INSTALLED_VERSIONS,
                                                      Query<VantorPatcher_EnumerateInstalledGameVersions>},
    {VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_UNINSTALLABLE_VERSIONS,
                                                      Query<VantorPatcher_EnumerateUninstallableGameVersions>},
};

constexpr Route kGameRoutes[] = {
    {VANTORMESSAGETYPE_HEARTBEAT,                           NoteHeartbeat<&Controller::game>},
    {VANTORMESSAGETYPE_CHATMESSAGE_FROM_GAME,               Relay<&Controller::air>},
    {VANTORMESSAGETYPE_GAMECLIENT_UPDATE_PLAYER_CONNECTION, Relay<&Controller::air>},
    {VANTORMESSAGETYPE_GAMECLIENT_LAUNCHED,                 TellAir},
    {VANTORMESSAGETYPE_GAMECLIENT_VERSION_MISMATCH,         TellAir},
    {VANTORMESSAGETYPE_GAMECLIENT_CONNECTED_TO_SERVER,      TellAir},
    {VANTORMESSAGETYPE_GAMECLIENT_INITIAL_PRELOAD_COMPLETE, TellAir},
    {VANTORMESSAGETYPE_GAMECLIENT_GAME_LOADING_COMPLETE,    TellAir},
    {VANTORMESSAGETYPE_GAMECLIENT_STOPPED,                  EndGame},
    {VANTORMESSAGETYPE_GAMECLIENT_ABANDONED,                EndGame},
    {VANTORMESSAGETYPE_INVALID,                             Abort},
};
// clang-format on

int Dispatch(std::span<const Route> routes, Message message) {
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [&](const Route& row) { return row.type == message.type; });
    if (const auto controller = route != routes.end() ? Controller::Slot::Get() : nullptr)
        route->handle(*controller, message);
    return 1;
}

} // namespace

int VantorServerController_CreateGameClient(const char* payload) {
    return Controller::Slot::With([&](Controller& controller) {
        return LaunchGame(controller, GameCommandLine(controller, '"', payload));
    });
}

int VantorServerController_OnLauncherMessage(void*, int messageType, const char* payload) {
    return Dispatch(kLauncherRoutes, {messageType, payload});
}

int VantorServerController_OnAirMessage(void*, int messageType, const char* payload) {
    return Dispatch(kAirRoutes, {messageType, payload});
}

int VantorServerController_OnGameMessage(void*, int messageType, const char* payload) {
    return Dispatch(kGameRoutes, {messageType, payload});
}
