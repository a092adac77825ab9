#pragma once

#include "Vantor/Transport/VantorMessage.h"

/// The connecting end: one message agent on a loopback connection. Its functions return 1, or 0 with a log
/// entry. Any thread may call them, but none during or after Delete.
struct VantorClient;

int VantorClient_Create(VantorClient** out);
int VantorClient_SetMessageArrivedCallback(VantorClient* client, void* userData,
                                           MessageArrivedCallback callback);

/// Connects to 127.0.0.1. It may be tried again when nobody was listening.
int VantorClient_Start(VantorClient* client, int port);

int VantorClient_SendMessage(VantorClient* client, int messageType, const char* payload);
int VantorClient_IsAlive(VantorClient* client, int* out);
int VantorClient_SetAlive(VantorClient* client, int alive);

/// Ends the connection and its threads for good, while other threads may still be using the client.
void VantorClient_Stop(VantorClient* client);
/// Stops and frees the client and nulls the pointer.
int VantorClient_Delete(VantorClient** client);
