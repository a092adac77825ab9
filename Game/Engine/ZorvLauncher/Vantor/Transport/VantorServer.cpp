#include "Vantor/Transport/VantorServer.h"

#include "Vantor/Support/VantorGuard.h"
#include "Vantor/Transport/VantorMessageAgent.h"
#include "ZorvPlatform/SocketControl.h"

#include <new>
#include <utility>

/// A connection belongs to its own threads and disappears with its peer; the server only knows of it.
struct VantorServerClientNode {
    std::weak_ptr<VantorMessageAgent> agent;
    /// Set once the agent is freed. Unlike an expired `agent`, it makes all that the callback did visible.
    std::shared_ptr<Zorv::Event> gone;
};

struct VantorServer {
    std::atomic<bool> running = false;

    Zorv::Mutex mutex;
    VantorSocket listener;                       ///< Guarded by mutex; constant while the accept thread runs.
    std::unique_ptr<Zorv::Thread> acceptThread;  ///< Guarded by mutex.
    VantorMessageHandler handler;                ///< Guarded by mutex.
    std::vector<VantorServerClientNode> clients; ///< Oldest first. Guarded by mutex.
};

namespace {

constexpr int kBacklog = 128;
constexpr uint32 kAcceptRetryMs = 100;
constexpr const char* kDeleteTag = "VantorServer_Delete";

/// Newest first.
std::vector<std::shared_ptr<VantorMessageAgent>> ConnectionsOf(VantorServer& server) {
    std::vector<std::shared_ptr<VantorMessageAgent>> agents;
    const std::scoped_lock lock(server.mutex);
    for (auto node = server.clients.rbegin(); node != server.clients.rend(); ++node) {
        if (auto agent = node->agent.lock())
            agents.push_back(std::move(agent));
    }
    return agents;
}

int Admit(VantorServer& server, Zorv::Socket accepted) {
    const VantorSocket socket =
        VantorSocket_Adopt(accepted, kDeleteTag, "Unable to close MessageAgent socket.\n");
    const auto gone = Zorv::Event::Create(true, false);
    if (!gone)
        throw std::bad_alloc(); // As the agent's allocation would; the caller's guard reports either.
    const std::shared_ptr<VantorMessageAgent> agent(new VantorMessageAgent,
                                                    [gone](VantorMessageAgent* ended) {
                                                        delete ended;
                                                        gone->Set();
                                                    });

    // Listed before it can deliver: the answer to its very first message may be a broadcast.
    const std::scoped_lock lock(server.mutex);
    std::erase_if(server.clients, [](const VantorServerClientNode& node) {
        return node.agent.expired() && node.gone->Wait(0) == Zorv::kWaitSignalled;
    });
    server.clients.push_back({agent, gone});
    VantorMessageAgent_SetMessageArrivedCallback(agent.get(), server.handler.userData,
                                                 server.handler.callback);
    return VantorMessageAgent_Start(agent.get(), socket);
}

void VantorServer_AcceptThreadProc(void* argument) {
    VantorServer& server = *static_cast<VantorServer*>(argument);
    while (server.running) {
        Zorv::Socket accepted;
        if (server.listener->Accept(accepted, nullptr))
            Vantor_Guard([&] { return Admit(server, accepted); });
        else if (server.running)
            Zorv::threadSleep(kAcceptRetryMs); // Without free descriptors, it would fail again at once.
    }
}

void StopAccepting(VantorServer& server) {
    std::unique_lock lock(server.mutex);
    const auto thread = std::move(server.acceptThread);
    if (thread) {
        server.running = false;
        Zorv::Platform::InterruptListener(server.listener->GetDescriptor());
        lock.unlock();
        if (Zorv::threadJoin(thread.get()) != Zorv::kThreadSuccess) {
            Vantor_LogLevel(kVantorWarning, "Thread failed to shut down correctly.\n");
            if (Zorv::threadTerminate(thread.get()) != Zorv::kThreadSuccess)
                Vantor_LogLevel(kVantorWarning, "threadTerminate failed.");
        }
        lock.lock();
    }
    server.listener.reset();
}

} // namespace

int VantorServer_Create(VantorServer** out) {
    auto server = std::make_unique<VantorServer>();
    server->listener =
        VantorSocket_Adopt(Zorv::Socket::CreateTCP(), kDeleteTag, "Unable to close server socket.\n");
    *out = server.release();
    return 1;
}

int VantorServer_SetMessageArrivedCallback(VantorServer* server, void* userData,
                                           MessageArrivedCallback callback) {
    const std::scoped_lock lock(server->mutex);
    server->handler = {userData, callback};
    return 1;
}

int VantorServer_Start(VantorServer* server, int port) {
    const std::scoped_lock lock(server->mutex);
    if (server->running)
        return Vantor_Fail("Server is already running.\n");
    const std::optional<uint16> validPort = VantorSocket_ToPort(port);
    if (!server->listener || !validPort || !server->listener->Bind(INADDR_LOOPBACK, *validPort))
        return Vantor_FailSystemCall(__func__, kVantorError, "Failed to bind server socket.\n");
    if (!server->listener->Listen(kBacklog))
        return Vantor_FailSystemCall(__func__, kVantorError, "Failed to listen on server socket.\n");

    server->running = true;
    server->running = Vantor_Guard([&] {
        server->acceptThread.reset(
            Zorv::threadCreate(VantorServer_AcceptThreadProc, server, Zorv::ThreadParams("VantorServer")));
        return server->acceptThread != nullptr;
    });
    return server->running ||
           Vantor_FailSystemCall(__func__, kVantorError, "Failed to start server thread.\n");
}

int VantorServer_Broadcast(VantorServer* server, int messageType, const char* payload) {
    if (!server->running)
        return Vantor_Fail("Server cannot send messages until it is started.\n");
    const auto agents = ConnectionsOf(*server);
    if (agents.empty())
        Vantor_LogLevel(kVantorInfo, "No clients are currently connected.\n");
    for (const auto& agent : agents) {
        if (agent->started)
            VantorMessageAgent_SendMessage(agent.get(), messageType, payload);
    }
    return 1;
}

void VantorServer_Stop(VantorServer* server) {
    StopAccepting(*server);
    const Zorv::Platform::Deadline linger(kVantorLingerMs);
    const std::scoped_lock lock(server->mutex);
    for (const VantorServerClientNode& node : server->clients) {
        if (const auto agent = node.agent.lock())
            VantorMessageAgent_Stop(agent.get(), linger);
    }
}

void VantorServer_Join(VantorServer* server) {
    std::unique_lock lock(server->mutex);
    const auto clients = std::exchange(server->clients, {});
    lock.unlock();
    for (const VantorServerClientNode& node : clients) {
        if (const auto agent = node.agent.lock())
            VantorMessageAgent_Join(agent.get());
        else
            node.gone->Wait(-1);
    }
}

int VantorServer_Delete(VantorServer** server) {
    const std::unique_ptr<VantorServer> owner(server ? std::exchange(*server, nullptr) : nullptr);
    if (!owner)
        return Vantor_Fail("VantorServer is not yet initialized.\n");
    VantorServer_Stop(owner.get());
    VantorServer_Join(owner.get());
    return 1;
}
