#pragma once

#include "Vantor/Support/VantorCallbacks.h"
#include "Vantor/Support/VantorControllerSlot.h"
#include "Vantor/Transport/VantorServer.h"

/// The state of the launcher's controller, shared by the host's threads and the three ports' readers.
struct VantorServerControllerStruct {
    static constexpr const char* kNotInitialized = "VantorServerControllerStruct is not yet initialized.\n";
    using Slot = VantorControllerSlot<VantorServerControllerStruct>;

    /// One of the three ports.
    class Endpoint {
    public:
        Endpoint(int port, MessageArrivedCallback handler);
        ~Endpoint() { VantorServer_Delete(&mServer); }
        Endpoint(const Endpoint&) = delete;
        Endpoint& operator=(const Endpoint&) = delete;

        int Port() const { return mPort; }
        VantorServer* Server() const { return mServer; }
        int Send(int messageType, const char* payload = nullptr) const {
            return VantorServer_Broadcast(mServer, messageType, payload);
        }

        std::atomic<uint32> lastHeartbeat = 0;

    private:
        const int mPort;
        VantorServer* mServer = nullptr;
    };

    /// How long a child is given before a kill that is not a shutdown.
    static constexpr uint32 kKillWaitMs = 2000;

    VantorServerControllerStruct(int launcherPort, int airPort, int gamePort,
                                 const VantorPatcherFunctions* patcherFunctions);

    void Stop();

    /// Logs the text as an error, gives it to the error callback and returns 0.
    int RaiseError(VantorErrorType type, const char* text);

    /// False once a later controller exists. The process helper then belongs to that one, and a handler that
    /// outlasted Remove must keep away from its children.
    bool MayTouchProcesses() const;
    void WaitAndKill(VantorProcessType type, uint32 timeoutMs) const;

    Endpoint launcher;
    Endpoint air;
    Endpoint game;
    const VantorPatcherFunctions* const patcherFunctions;

    std::atomic<bool> started = false;
    std::atomic<bool> gameWasRunning = false;      ///< At the previous supervision step.
    std::atomic<bool> gameStoppedNormally = false; ///< Since its latest launch.

    VantorCallbackGate callbacks;
    VantorCallback<VantorExitCallback> exitCallback;
    VantorCallback<VantorErrorCallback> errorCallback;
};
