#include "Vantor/Transport/VantorMessageAgent.h"

#include "Vantor/Support/VantorClock.h"
#include "Vantor/Support/VantorGuard.h"
#include "Vantor/Support/VantorNames.h"
#include "Vantor/Transport/VantorFrameReader.h"
#include "ZorvPlatform/SocketControl.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <utility>

#include <netinet/tcp.h>

namespace {

constexpr int32 kHeartbeatPeriodSeconds = 25;
constexpr int kJoinTimeoutMs = 3000;

/// What a thread holds on to while it runs.
struct ThreadContext {
    std::shared_ptr<VantorMessageAgent> agent;
    VantorSocket socket;
};

void LogTraffic(const char* direction, int type) {
    if (type == VANTORMESSAGETYPE_HEARTBEAT || type == VANTORMESSAGETYPE_REPLY || !Vantor_LogIsEnabled())
        return;
    char name[kVantorNameSize];
    Vantor_MessageTypeToString(type, name, sizeof name);
    Vantor_LogFormat(kVantorInfo, kVantorMediumTextSize, "%s [%s]\n", direction, name);
}

/// The type under which a message is delivered.
int JudgeHeader(const VantorMessageHeader& header) {
    const bool badSize = header.headerSize != VantorMessageHeader::kSize;
    const bool badVersion = header.version != VantorMessageHeader::kVersion;
    if (badSize)
        Vantor_LogLevel(kVantorWarning, "Invalid message header size on incoming message.\n");
    if (badVersion)
        Vantor_LogLevel(kVantorWarning, "Invalid version on incoming message.\n");
    if (!badSize && !badVersion && header.messageType < VANTORMESSAGETYPE_INVALID)
        return header.messageType;
    Vantor_LogLevel(kVantorWarning, "Invalid message type.\n");
    return VANTORMESSAGETYPE_INVALID;
}

/// Takes the result of a read. Returns whether the reader goes on, and logs why not unless it was stopped.
bool VantorMessageAgent_ReadFromSocketInternal(VantorMessageAgent& agent, const VantorFrameReader& reader,
                                               bool wasRead) {
    if (wasRead || !agent.started)
        return agent.started;
    if (reader.GetEnd() == VantorFrameReader::End::Failed) {
        agent.started = false;
        return Vantor_Fail("Received unhandled error on Vantor Socket. Stopping Vantor.\n");
    }
    return Vantor_FailSystemCall(__func__, kVantorWarning,
                                 reader.GetEnd() == VantorFrameReader::End::Closed
                                     ? "Received 0 bytes on Vantor socket when data was expected.\n"
                                     : "Failed to read from Vantor socket buffer (this may indicate that the "
                                       "other side of the connection has closed).\n");
}

void Deliver(VantorMessageAgent& agent, int type, const char* payload) {
    std::unique_lock lock(agent.mutex);
    const VantorMessageHandler handler = agent.handler;
    lock.unlock();
    if (!handler.callback) {
        Vantor_LogLevel(kVantorWarning, "Message arrived, but there is no MessageArrivedCallback.\n");
        return;
    }
    LogTraffic("ReceiveMessage", type);
    handler.callback(handler.userData, type, payload);
}

void ReadMessages(VantorMessageAgent& agent, const Zorv::Socket& socket) {
    VantorFrameReader reader(socket);
    VantorMessageHeader header;
    while (agent.started &&
           VantorMessageAgent_ReadFromSocketInternal(agent, reader, reader.ReadHeader(header))) {
        const int type = JudgeHeader(header);
        const char* payload = nullptr;
        if (!VantorMessageAgent_ReadFromSocketInternal(agent, reader,
                                                       reader.ReadPayload(header.payloadLength, payload)))
            return;
        if (type != VANTORMESSAGETYPE_REPLY && type != VANTORMESSAGETYPE_INVALID &&
            !agent.writer.TryReply(socket))
            agent.heartbeatWakeUp.Set();
        Deliver(agent, type, payload);
    }
}

void VantorMessageAgent_SocketThreadProc(void* argument) {
    const std::unique_ptr<ThreadContext> context(static_cast<ThreadContext*>(argument));
    VantorMessageAgent& agent = *context->agent;
    const int endedInOrder = Vantor_Guard([&] {
        ReadMessages(agent, *context->socket);
        return 1;
    });
    if (!endedInOrder)
        context->socket->Shutdown(SHUT_RDWR);
    agent.alive = false;
    agent.readerEnded = true;
    agent.heartbeatWakeUp.Set();
}

void VantorMessageAgent_HeartbeatThreadProc(void* argument) {
    const std::unique_ptr<ThreadContext> context(static_cast<ThreadContext*>(argument));
    VantorMessageAgent& agent = *context->agent;
    while (agent.started) {
        // Read before the flush: a peer that only closed its sending half still gets its last replies.
        const bool readerEnded = agent.readerEnded;
        agent.writer.FlushReplies(*context->socket);
        if (readerEnded)
            return;
        if (agent.alive && Vantor_SecondsSince(agent.lastHeartbeatSent) >= kHeartbeatPeriodSeconds) {
            agent.lastHeartbeatSent = Vantor_GetTimeSeconds();
            agent.writer.Write(*context->socket, VANTORMESSAGETYPE_HEARTBEAT, {});
        }
        agent.heartbeatWakeUp.Wait(static_cast<int>(VantorClock::Get().MsUntilNextSecond()));
    }
}

bool StartThread(std::unique_ptr<Zorv::Thread>& thread, Zorv::ThreadEntry entry, const char* name,
                 const ThreadContext& context, const char* failure) {
    Vantor_Guard([&] {
        auto argument = std::make_unique<ThreadContext>(context);
        thread.reset(Zorv::threadCreate(entry, argument.get(), Zorv::ThreadParams(name)));
        return thread && argument.release();
    });
    return thread || Vantor_FailSystemCall("VantorMessageAgent_Start", kVantorError, failure);
}

void JoinThread(Zorv::Thread* thread, const char* warning) {
    if (thread && Zorv::threadTimedJoin(thread, kJoinTimeoutMs) != Zorv::kThreadSuccess)
        Vantor_LogLevel(kVantorWarning, warning);
}

} // namespace

int VantorMessageAgent_Create(VantorMessageAgent** out) {
    const auto agent = std::make_shared<VantorMessageAgent>();
    agent->ownerReference = agent;
    *out = agent.get();
    return 1;
}

int VantorMessageAgent_SetMessageArrivedCallback(VantorMessageAgent* agent, void* userData,
                                                 MessageArrivedCallback callback) {
    const std::scoped_lock lock(agent->mutex);
    agent->handler = {userData, callback};
    return 1;
}

int VantorMessageAgent_Start(VantorMessageAgent* agent, const VantorSocket& socket) {
    const std::scoped_lock lock(agent->mutex);
    if (agent->started || agent->SocketThread)
        return Vantor_Fail("This MessageAgent is already started.\n");
    if (!socket)
        return Vantor_Fail("Socket cannot be null.\n");

    socket->SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
    agent->socket = socket;
    agent->lastHeartbeatSent = Vantor_GetTimeSeconds();
    agent->started = true;

    const ThreadContext context{agent->shared_from_this(), socket};
    if (StartThread(agent->SocketThread, VantorMessageAgent_SocketThreadProc, "VantorAgent", context,
                    "Failed to start client socket thread.\n") &&
        StartThread(agent->HeartbeatThread, VantorMessageAgent_HeartbeatThreadProc, "VantorHeartBt", context,
                    "Failed to start client heartbeat thread.\n"))
        return 1;
    VantorMessageAgent_Stop(agent, Zorv::Platform::Deadline(0));
    return 0;
}

int VantorMessageAgent_SendMessage(VantorMessageAgent* agent, int messageType, const char* payload) {
    if (!agent->started)
        return Vantor_Fail("Cannot send messages when the MessageAgent isn't started.\n");
    // Once the peer has gone there is no socket any more, and the write fails like any other.
    const VantorSocket socket = agent->socket.lock();
    if (!agent->writer.Write(socket ? *socket : Zorv::Socket(), messageType, Zorv::OrEmpty(payload)))
        return 0;
    LogTraffic("SendMessage", messageType);
    return 1;
}

int VantorMessageAgent_IsStarted(VantorMessageAgent* agent, int* out) {
    *out = agent->started;
    return 1;
}

int VantorMessageAgent_IsAlive(VantorMessageAgent* agent, int* out) {
    *out = agent->alive;
    return 1;
}

int VantorMessageAgent_SetAlive(VantorMessageAgent* agent, int alive) {
    agent->alive = alive != 0;
    return 1;
}

int VantorMessageAgent_Stop(VantorMessageAgent* agent, const Zorv::Platform::Deadline& linger) {
    const VantorSocket socket = agent->socket.lock();
    agent->started = false;
    agent->heartbeatWakeUp.Set();
    if (!socket)
        return 1;
    // After the shut-down, the peer's next reply resets the connection, and what is unsent by then is lost.
    Zorv::Platform::WaitUntilSent(socket->GetDescriptor(), linger);
    return socket->Shutdown(SHUT_RDWR);
}

void VantorMessageAgent_Join(VantorMessageAgent* agent) {
    std::unique_lock lock(agent->mutex);
    const auto socketThread = std::move(agent->SocketThread);
    const auto heartbeatThread = std::move(agent->HeartbeatThread);
    lock.unlock();
    JoinThread(socketThread.get(), "SocketThread failed to shut down correctly.\n");
    JoinThread(heartbeatThread.get(), "HeartbeatThread failed to shut down correctly.\n");
}

int VantorMessageAgent_Delete(VantorMessageAgent** agent) {
    const auto reference = std::move(std::exchange(*agent, nullptr)->ownerReference);
    VantorMessageAgent_Stop(reference.get(), Zorv::Platform::Deadline(kVantorLingerMs));
    VantorMessageAgent_Join(reference.get());
    return 1;
}
