#pragma once

#include "Vantor/Transport/VantorMessage.h"

// The listening end: an accept thread on a loopback port that gives every connection a message agent.
// These functions return 1, or 0 with a log entry. Any thread may call them, but none during or after Delete.

int VantorServer_Create(VantorServer** out);

/// For the connections accepted from now on.
int VantorServer_SetMessageArrivedCallback(VantorServer* server, void* userData,
                                           MessageArrivedCallback callback);

/// Listens on 127.0.0.1. It may be tried again when the port was taken.
int VantorServer_Start(VantorServer* server, int port);

/// Sends to every connection, the newest first. Succeeds while the server runs, whatever each send gave.
int VantorServer_Broadcast(VantorServer* server, int messageType, const char* payload);

/// Closes the port and ends every connection for good, while other threads may still be using the server.
void VantorServer_Stop(VantorServer* server);
/// After Stop: waits for the connections' threads, as VantorMessageAgent_Join does.
void VantorServer_Join(VantorServer* server);
/// Stops, joins and frees the server and nulls the pointer.
int VantorServer_Delete(VantorServer** server);
