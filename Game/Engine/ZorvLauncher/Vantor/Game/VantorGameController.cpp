#include "Vantor/Game/VantorGameController.h"

#include "Vantor/Support/VantorCallbacks.h"
#include "Vantor/Support/VantorClock.h"
#include "Vantor/Support/VantorControllerSlot.h"
#include "Vantor/Transport/VantorClient.h"
#include "ZorvConcurrency/MultiProcess/ProcessEnumerator.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace {

struct VantorGameControllerStruct {
    static constexpr const char* kNotInitialized = "VantorGameControllerStruct is not yet initialized.\n";

    VantorGameControllerStruct(const char* first, const char* second) {
        Zorv::std_strncpy(firstPath, sizeof firstPath, Zorv::OrEmpty(first), TRUNCATE);
        Zorv::std_strncpy(secondPath, sizeof secondPath, Zorv::OrEmpty(second), TRUNCATE);
        VantorClient_Create(&client);
        VantorClient_SetMessageArrivedCallback(client, nullptr, VantorGameController_OnMessageArrived);
    }

    ~VantorGameControllerStruct() { VantorClient_Delete(&client); }

    void Stop() {
        // The connection goes first: a callback may be blocked in a send.
        callbacks.Close();
        VantorClient_Stop(client);
        callbacks.Drain();
    }

    VantorClient* client = nullptr;
    char firstPath[Zorv::kMaxPath];
    char secondPath[Zorv::kMaxPath];
    std::atomic<uint32> lastHeartbeatReceived = 0;

    VantorCallbackGate callbacks;
    VantorCallback<VantorExitCallback> exitCallback;
    VantorCallback<VantorChatMessageCallback> chatCallback;
};

using Controller = VantorGameControllerStruct;
using Slot = VantorControllerSlot<Controller>;

int Send(int messageType, const char* payload = nullptr) {
    return Slot::With(
        [&](Controller& game) { return VantorClient_SendMessage(game.client, messageType, payload); });
}

} // namespace

int VantorGameController_Init(const char* firstPath, const char* secondPath) {
    return Vantor_Guard([&] { return Slot::Create(firstPath, secondPath) != nullptr; });
}

int VantorGameController_SetExitCallback(void* userData, VantorExitCallback callback) {
    return Slot::With(
        [&](Controller& game) { return game.callbacks.Set(game.exitCallback, userData, callback); });
}

int VantorGameController_SetReceiveChatMessageCallback(void* userData, VantorChatMessageCallback callback) {
    return Slot::With(
        [&](Controller& game) { return game.callbacks.Set(game.chatCallback, userData, callback); });
}

int VantorGameController_Start(int port) {
    return Slot::With([&](Controller& game) {
        game.lastHeartbeatReceived = Vantor_GetTimeSeconds();
        return VantorClient_Start(game.client, port);
    });
}

int VantorGameController_SendGameLaunchedMessage() {
    return Send(VANTORMESSAGETYPE_GAMECLIENT_LAUNCHED);
}

int VantorGameController_SendGameConnectedToServerMessage() {
    return Send(VANTORMESSAGETYPE_GAMECLIENT_CONNECTED_TO_SERVER);
}

int VantorGameController_SendGameVersionMismatchMessage() {
    return Send(VANTORMESSAGETYPE_GAMECLIENT_VERSION_MISMATCH);
}

int VantorGameController_SendChatMessage(const char* text) {
    return Send(VANTORMESSAGETYPE_CHATMESSAGE_FROM_GAME, text);
}

int VantorGameController_SendShutdownMessage() {
    return Send(VANTORMESSAGETYPE_GAMECLIENT_STOPPED);
}

int VantorGameController_SendGameAbandonedMessage() {
    return Send(VANTORMESSAGETYPE_GAMECLIENT_ABANDONED);
}

int VantorGameController_AreProcessesHung(int* out) {
    return Slot::With([&](Controller& game) {
        if (out)
            *out = Vantor_SecondsSince(game.lastHeartbeatReceived) >= kVantorSilenceLimitSeconds;
        return out != nullptr;
    });
}

int VantorGameController_KillProcesses() {
    return Slot::With([](const Controller& game) {
        for (const char* name : {+game.secondPath, +game.firstPath, "Tessapine", "obrunt"})
            Zorv::processTerminate(name, true, 0);
        return 1;
    });
}

int VantorGameController_Remove() {
    return Slot::Remove();
}

int VantorGameController_IsAlive(int* out) {
    return Slot::With([&](Controller& game) { return VantorClient_IsAlive(game.client, out); });
}

int VantorGameController_SetAlive(int alive) {
    return Slot::With([&](Controller& game) { return VantorClient_SetAlive(game.client, alive); });
}

int VantorGameController_OnMessageArrived(void*, int messageType, const char* payload) {
    const std::shared_ptr<Controller> game = Slot::Get();
    if (!game)
        return 1;
    switch (messageType) {
    case VANTORMESSAGETYPE_CLOSE:
    case VANTORMESSAGETYPE_INVALID:
        if (!game->callbacks.Call(game->exitCallback))
            Vantor_LogLevel(kVantorWarning, "No VantorGameController \"Exit\" handler provided.");
        break;
    case VANTORMESSAGETYPE_HEARTBEAT:
        game->lastHeartbeatReceived = Vantor_GetTimeSeconds();
        break;
    case VANTORMESSAGETYPE_CHATMESSAGE_TO_GAME:
        game->callbacks.Call(game->chatCallback, payload);
        break;
    }
    return 1;
}
