#include "Vantor/Transport/VantorClient.h"

#include "Vantor/Support/VantorLog.h"
#include "Vantor/Transport/VantorMessageAgent.h"

#include <utility>

struct VantorClient {
    enum class State { Created, Started, Stopped };

    VantorMessageAgent* agent = nullptr;

    Zorv::Mutex mutex;
    State state = State::Created; ///< Guarded by mutex.
    VantorSocket socket;          ///< Until the agent takes it over. Guarded by mutex.
};

int VantorClient_Create(VantorClient** out) {
    auto client = std::make_unique<VantorClient>();
    Zorv::Socket::Startup();
    client->socket = VantorSocket_Adopt(Zorv::Socket::CreateTCP(), "VantorClient_Delete",
                                        "Unable to close the client socket.\n");
    VantorMessageAgent_Create(&client->agent);
    *out = client.release();
    return 1;
}

int VantorClient_SetMessageArrivedCallback(VantorClient* client, void* userData,
                                           MessageArrivedCallback callback) {
    return VantorMessageAgent_SetMessageArrivedCallback(client->agent, userData, callback);
}

int VantorClient_Start(VantorClient* client, int port) {
    const std::scoped_lock lock(client->mutex);
    if (client->state == VantorClient::State::Started)
        return Vantor_Fail("This client has already been started.\n");
    const std::optional<uint16> validPort = VantorSocket_ToPort(port);
    if (!client->socket || !validPort || !client->socket->Connect(INADDR_LOOPBACK, *validPort))
        return Vantor_FailSystemCall(__func__, kVantorError, "Unable to connect to server.\n");
    if (!VantorMessageAgent_Start(client->agent, std::exchange(client->socket, nullptr)))
        return 0;
    client->state = VantorClient::State::Started;
    return 1;
}

int VantorClient_SendMessage(VantorClient* client, int messageType, const char* payload) {
    return VantorMessageAgent_SendMessage(client->agent, messageType, payload);
}

int VantorClient_IsAlive(VantorClient* client, int* out) {
    return VantorMessageAgent_IsAlive(client->agent, out);
}

int VantorClient_SetAlive(VantorClient* client, int alive) {
    return VantorMessageAgent_SetAlive(client->agent, alive);
}

void VantorClient_Stop(VantorClient* client) {
    std::unique_lock lock(client->mutex);
    const VantorClient::State state = std::exchange(client->state, VantorClient::State::Stopped);
    client->socket.reset();
    lock.unlock();
    if (state == VantorClient::State::Stopped)
        return;

    if (state == VantorClient::State::Created ||
        !VantorMessageAgent_Stop(client->agent, Zorv::Platform::Deadline(kVantorLingerMs)))
        Vantor_FailSystemCall("VantorClient_Delete", kVantorWarning,
                              "Unable to shutdown the client socket.\n");
    VantorMessageAgent_Join(client->agent);
}

int VantorClient_Delete(VantorClient** client) {
    const std::unique_ptr<VantorClient> owner(std::exchange(*client, nullptr));
    VantorClient_Stop(owner.get());
    VantorMessageAgent_Delete(&owner->agent);
    Zorv::Socket::Cleanup();
    return 1;
}
