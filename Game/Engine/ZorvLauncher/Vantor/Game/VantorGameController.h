#pragma once

#include "Vantor/Vantor.h"

// What the game's controller has beyond Vantor.h. These are not exported, and follow that header's rules.

/// Whether the connection's reader still runs.
int VantorGameController_IsAlive(int* out);
/// 0 stops the game's heartbeats.
int VantorGameController_SetAlive(int alive);

/// The connection's MessageArrivedCallback.
int VantorGameController_OnMessageArrived(void* userData, int messageType, const char* payload);
