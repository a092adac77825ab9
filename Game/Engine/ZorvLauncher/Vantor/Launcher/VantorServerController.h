#pragma once

#include "Vantor/Vantor.h"

// What the launcher's controller has beyond Vantor.h. These are not exported, and follow that header's rules.

/// What both exported starts come to.
int VantorServerController_StartWithCommandLine(const char* commandLine);
/// Marks the controller as not started; ports and children stay.
int VantorServerController_Stop();

int VantorServerController_SetExitCallback(void* userData, VantorExitCallback callback);
int VantorServerController_SetErrorCallback(void* userData, VantorErrorCallback callback);

/// A number for the log line of an AIR launch. These two need no controller.
int VantorServerController_RegisterHWND(int window);
int VantorServerController_GetRegisteredHWND();

/// Valid until Remove; null, without a log entry, when there is no controller.
VantorServer* VantorServerController_GetAirServer();

/// Launches the selected game with `payload` as its last arguments. Blocks for 10 seconds.
int VantorServerController_CreateGameClient(const char* payload);

/// One supervision step, for a host that links the static modules to call from a timer. While started, it
/// ends the launcher when the AIR client is gone or silent, kills a silent game and reports a crashed one.
/// Blocks for up to 4 seconds and runs the callbacks on the calling thread.
int VantorServerController_Update();

// The MessageArrivedCallbacks of the three ports. Docs/Protocol.md has their tables.
int VantorServerController_OnLauncherMessage(void* userData, int messageType, const char* payload);
int VantorServerController_OnAirMessage(void* userData, int messageType, const char* payload);
int VantorServerController_OnGameMessage(void* userData, int messageType, const char* payload);
