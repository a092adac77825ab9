#pragma once

#include "Vantor/Transport/VantorFrameWriter.h"
#include "Vantor/Transport/VantorSocket.h"
#include "ZorvConcurrency/MultiProcess/Thread.h"

/// One end of one connection. Its reader thread answers each message with a reply and hands it to the
/// callback; its heartbeat thread sends a heartbeat every 25 seconds, and the replies that could not go at
/// once.
///
/// The two threads keep the agent and the socket alive, and both end when the peer has gone. An agent is
/// started once. Its functions return 1, or 0 with a log entry; any thread may call them.
struct VantorMessageAgent : std::enable_shared_from_this<VantorMessageAgent> {
    std::atomic<bool> started = false;
    /// Cleared when the reader ends. Heartbeats go only while it is set.
    std::atomic<bool> alive = true;
    std::atomic<bool> readerEnded = false;

    Zorv::Mutex mutex;
    VantorMessageHandler handler;                  ///< Guarded by mutex.
    std::unique_ptr<Zorv::Thread> SocketThread;    ///< Guarded by mutex.
    std::unique_ptr<Zorv::Thread> HeartbeatThread; ///< Guarded by mutex.

    std::weak_ptr<const Zorv::Socket> socket; ///< Set before `started`, then constant.
    uint32 lastHeartbeatSent = 0;             ///< Belongs to the heartbeat thread.
    Zorv::Event heartbeatWakeUp{false, false};
    VantorFrameWriter writer;

    /// The reference that Create gives out and Delete takes back.
    std::shared_ptr<VantorMessageAgent> ownerReference;
};

/// How long stopping waits for what was sent to leave.
inline constexpr uint32 kVantorLingerMs = 100;

int VantorMessageAgent_Create(VantorMessageAgent** out);
int VantorMessageAgent_SetMessageArrivedCallback(VantorMessageAgent* agent, void* userData,
                                                 MessageArrivedCallback callback);
int VantorMessageAgent_Start(VantorMessageAgent* agent, const VantorSocket& socket);

/// Blocks while the peer does not read. `payload` may be null.
int VantorMessageAgent_SendMessage(VantorMessageAgent* agent, int messageType, const char* payload);

int VantorMessageAgent_IsStarted(VantorMessageAgent* agent, int* out);
int VantorMessageAgent_IsAlive(VantorMessageAgent* agent, int* out);
int VantorMessageAgent_SetAlive(VantorMessageAgent* agent, int alive);

/// Ends delivery and, once what was sent has left or `linger` has passed, shuts the socket down, which frees
/// every blocked sender. 0, without a log entry, when that shut-down fails.
int VantorMessageAgent_Stop(VantorMessageAgent* agent, const Zorv::Platform::Deadline& linger);
/// After Stop: waits up to 3 seconds for each thread. One that takes longer is left to end by itself.
void VantorMessageAgent_Join(VantorMessageAgent* agent);

/// Stop and Join; then lets go of the agent and nulls the pointer. The socket stays open if its owner holds
/// it.
int VantorMessageAgent_Delete(VantorMessageAgent** agent);
