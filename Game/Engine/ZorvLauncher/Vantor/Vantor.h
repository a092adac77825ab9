/*
 * The launcher IPC of libZorvLauncher, for C99 and C++.
 *
 * It joins three processes over TCP on 127.0.0.1: the launcher, which starts the other two and relays
 * between them, the AIR client, which is the user interface, and the game. A launcher uses the
 * VantorServerController functions, a game the VantorGameController ones.
 *
 * Unless a function says otherwise:
 * - It returns 1 for success and 0 for failure, and the log tells why. No exception leaves it.
 * - Any thread may call it, also from inside a callback, and it does not block.
 * - Texts are copied during the call. A null text counts as the empty one, and a null callback is skipped.
 * - Before its controller's Init, and after its Remove, it fails.
 *
 * A send blocks only while the peer has stopped reading and the connection's buffers are full; Remove
 * ends that. Exit and chat callbacks run on the reader thread of the connection that delivered the message,
 * which reads nothing more until they return.
 */
#ifndef ZORV_VANTOR_H
#define ZORV_VANTOR_H

#define VANTOR_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The type of a message on the wire. */
typedef enum VantorMessageType {
    VANTORMESSAGETYPE_GAMECLIENT_CREATE = 0,
    VANTORMESSAGETYPE_GAMECLIENT_STOPPED = 1,
    VANTORMESSAGETYPE_GAMECLIENT_CRASHED = 2,
    VANTORMESSAGETYPE_CLOSE = 3,
    VANTORMESSAGETYPE_HEARTBEAT = 4,
    VANTORMESSAGETYPE_REPLY = 5,
    VANTORMESSAGETYPE_LAUNCHERCLIENT = 6,
    VANTORMESSAGETYPE_GAMECLIENT_ABANDONED = 7,
    VANTORMESSAGETYPE_GAMECLIENT_LAUNCHED = 8,
    VANTORMESSAGETYPE_GAMECLIENT_VERSION_MISMATCH = 9,
    VANTORMESSAGETYPE_GAMECLIENT_CONNECTED_TO_SERVER = 10,
    VANTORMESSAGETYPE_CHATMESSAGE_TO_GAME = 11,
    VANTORMESSAGETYPE_CHATMESSAGE_FROM_GAME = 12,
    VANTORMESSAGETYPE_GAMECLIENT_CREATE_VERSION = 13,
    VANTORMESSAGETYPE_GAMECLIENT_INSTALL_VERSION = 14,
    VANTORMESSAGETYPE_GAMECLIENT_CANCEL_INSTALL = 15,
    VANTORMESSAGETYPE_GAMECLIENT_INSTALL_PROGRESS = 16,
    VANTORMESSAGETYPE_GAMECLIENT_INSTALL_PREVIEW = 17,
    VANTORMESSAGETYPE_GAMECLIENT_CANCEL_PREVIEW = 18,
    VANTORMESSAGETYPE_GAMECLIENT_PREVIEW_PROGRESS = 19,
    VANTORMESSAGETYPE_PLAY_REPLAY = 20,
    VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_VERSION = 21,
    VANTORMESSAGETYPE_GAMECLIENT_CANCEL_UNINSTALL = 22,
    VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_PROGRESS = 23,
    VANTORMESSAGETYPE_GAMECLIENT_UNINSTALL_PREVIEW = 24,
    VANTORMESSAGETYPE_GAMECLIENT_CANCEL_UNINSTALL_PREVIEW = 25,
    VANTORMESSAGETYPE_GAMECLIENT_PREVIEW_UNINSTALL_PROGRESS = 26,
    VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_INSTALLED_VERSIONS = 27,
    VANTORMESSAGETYPE_GAMECLIENT_CREATE_CLIENT_AND_PRELOAD = 28,
    VANTORMESSAGETYPE_GAMECLIENT_UPDATE_PRELOADED_GAME_WITH_CREDENTIALS = 29,
    VANTORMESSAGETYPE_GAMECLIENT_INITIAL_PRELOAD_COMPLETE = 30,
    VANTORMESSAGETYPE_GAMECLIENT_UPDATE_PLAYER_CONNECTION = 31,
    VANTORMESSAGETYPE_GAMECLIENT_PLAY_PRELOADED_GAME = 32,
    VANTORMESSAGETYPE_GAMECLIENT_GAME_LOADING_COMPLETE = 33,
    VANTORMESSAGETYPE_KILL_GAMECLIENT_PROCESS = 34,
    VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_UNINSTALLABLE_VERSIONS = 35,
    VANTORMESSAGETYPE_GAMECLIENT_ENUMERATE_LATEST_VERSIONS = 36,
    VANTORMESSAGETYPE_GAMECLIENT_INSTALLED_GAME_VERSION_SIZE = 37,
    VANTORMESSAGETYPE_GAMECLIENT_INSTALLED_GAME_VERSION_SIZE_PROGRESS = 38,
    VANTORMESSAGETYPE_GAMECLIENT_CANCEL_INSTALLED_GAME_VERSION_SIZE = 39,
    VANTORMESSAGETYPE_GAMECLIENT_KEEP_INSTALLED_VERSIONS = 40,
    /* Never sent: what a receiver makes of a message with a bad header. */
    VANTORMESSAGETYPE_INVALID = 41
} VantorMessageType;

typedef enum VantorProcessType {
    VANTORPROCESSTYPE_AIR = 0,
    VANTORPROCESSTYPE_GAME = 1,
    VANTORPROCESSTYPE_LAUNCHER = 2
} VantorProcessType;

typedef enum VantorErrorType {
    VANTORERRORTYPE_GAMEPROCESSSTART = 0,   /* Never raised: a failed game launch is only logged. */
    VANTORERRORTYPE_AIRPROCESSSTART = 1,    /* The AIR client could not be launched. */
    VANTORERRORTYPE_GAMECOMMSTART = 2,      /* The game port could not be opened. */
    VANTORERRORTYPE_AIRCOMMSTART = 3,       /* The AIR port could not be opened. */
    VANTORERRORTYPE_GAMEHEARTBEAT = 4,      /* Never raised. */
    VANTORERRORTYPE_AIRHEARTBEAT = 5,       /* Contact lost; not raised through this interface. */
    VANTORERRORTYPE_COMMUNICATIONSTART = 6, /* The launcher port could not be opened. */
    VANTORERRORTYPE_GENERIC = 7,            /* Already started, or an executable is missing. */
    VANTORERRORTYPE_INVALID = 8             /* Never raised. */
} VantorErrorType;

/* Asks the host to shut down. It may come more than once. Signal another thread from it: that one calls
 * Remove. */
typedef void (*VantorExitCallback)(void* userData);
/* `errorType` is a VantorErrorType. Runs on the host's thread, inside the call that failed. */
typedef void (*VantorErrorCallback)(void* userData, int errorType, const char* message);
/* `text` is null for an empty message, and valid during the call. */
typedef void (*VantorChatMessageCallback)(void* userData, const char* text);

/*
 * What a patcher offers, as the exports of "patcher.dylib" or as a table of the host's. The functions run on
 * the AIR connection's reader thread. A `request` is the AIR client's payload; it is null for an empty one,
 * except where there is also a buffer. Buffers arrive zeroed and take a terminated text.
 *
 * A progress text is always passed on. The other texts count only with a non-zero result; without one the
 * AIR client is told "[]", or GameVersionToPath's caller takes the default game.
 */
typedef struct VantorPatcherFunctions {
    int (*GameVersionToPath)(const char* version, char* pathOut, int size);
    int (*InstallGameVersion)(const char* request);
    int (*CancelInstallGame)(void);
    int (*GetInstallGameProgress)(char* buffer, int size);
    int (*PreviewGameVersion)(const char* request);
    int (*CancelPreviewGame)(void);
    int (*GetPreviewGameProgress)(char* buffer, int size);
    int (*UninstallGameVersion)(const char* request);
    int (*CancelUninstallGame)(void);
    int (*GetUninstallGameProgress)(char* buffer, int size);
    int (*PreviewUninstallGameVersion)(const char* request);
    int (*CancelPreviewUninstallGame)(void);
    int (*GetPreviewUninstallGameProgress)(char* buffer, int size);
    int (*EnumerateInstalledGameVersions)(char* buffer, int size);
    int (*EnumerateUninstallableGameVersions)(char* buffer, int size);
    int (*EnumerateLatestGameVersions)(const char* request, char* buffer, int size);
    int (*InstalledGameVersionSize)(char* buffer, int size);
    int (*InstalledGameVersionSizeProgress)(char* buffer, int size);
    int (*CancelInstalledGameVersionSize)(void);
    int (*KeepInstalledVersions)(const char* request, char* buffer, int size);
} VantorPatcherFunctions;

typedef struct VantorServer VantorServer;

/* ---- The log, on either side. Everything else works without it. ---- */

/*
 * Starts appending to "Logs/Vantor Logs/vantor-<name>.log" below the install's base directory, usually the
 * working directory. Returns 1, also when that folder cannot be had and logging stays off.
 */
VANTOR_API int Vantor_Init(const char* name);

/* Stops logging. Returns 1. */
VANTOR_API int Vantor_Remove(void);

/* ---- The launcher's side ---- */

/*
 * Makes the controller, in place of an earlier one, and opens the launcher port. A bare name, also one that
 * starts with "./" (or ".//", "././" and the like), means that file beside the host's executable, never one
 * in the working directory or on the search path; it is checked and launched there. Other relative paths are
 * relative to the working directory.
 *
 * It KILLS every other process whose executable has the path (or, given a bare name, the name) of the game or
 * the AIR client. Pass absolute paths without symbolic links: under any other, only this process's own
 * children are recognised. It waits for those to go, up to 2 seconds each.
 *
 * Patching uses "patcher.dylib" from the working directory. When that is missing or incomplete it uses
 * `patcherFunctions`, which is copied; when that is null or has a null entry, patching is unavailable.
 *
 * The exit callback comes after the AIR client's CLOSE or after a malformed message on any port, once both
 * children have ended or been killed. The error callback's user data is null.
 *
 * Returns 0, after the error callback, when the port cannot be opened; Remove is due either way.
 * Not for use inside a callback.
 */
VANTOR_API int VantorServerController_Init(const char* launcherPath, int launcherPort, const char* airPath,
                                           int airPort, const char* gamePath, int gamePort,
                                           void* exitUserData, VantorExitCallback exitCallback,
                                           VantorErrorCallback errorCallback,
                                           const VantorPatcherFunctions* patcherFunctions);

/*
 * Opens the AIR and game ports and launches the AIR client. BLOCKS FOR 10 SECONDS, during which messages
 * already flow and callbacks may come. Returns 0 when already started. A port that cannot be opened or a
 * failed launch goes to the error callback, and the result is still 1. While an earlier AIR client still
 * runs, none is launched; that is only logged, and takes 5 seconds. Remove cuts either wait short.
 */
VANTOR_API int VantorServerController_Start(void);

/*
 * The same, with a blank and up to 2,000 characters added to the AIR client's command line. More fail at
 * once, and null adds nothing.
 */
VANTOR_API int VantorServerController_StartArgs(const char* arguments);

/*
 * Whether the three executables exist where they would be launched from, so a bare name beside the host's.
 * Calls the error callback when one does not.
 */
VANTOR_API int VantorServerController_VerifyAllNeededFilesExist(void);

/*
 * To be called when the game's process has gone. Unless the game said that it was stopping, sends the AIR
 * client GAMECLIENT_CRASHED with the game's directory.
 */
VANTOR_API void VantorServerController_CheckGameTerminationState(void);

/*
 * Sends a VantorMessageType to every connection of `server`; pass null, which means the AIR port. Returns 1
 * once that port is open, whether or not anyone received the message.
 */
VANTOR_API int VantorServer_SendMessageToAllClients(VantorServer* server, int messageType,
                                                    const char* payload);

/* Sets `*out` to whether the child of that VantorProcessType, AIR or GAME, runs; to 0 on failure. */
VANTOR_API int VantorProcessHelper_IsProcessRunning(int type, int* out);

/*
 * Closes all ports and connections, after up to 100 ms a port for what was sent to leave; the children run
 * on. It waits for an exit or error callback that is under way, and none comes after it has returned.
 *
 * It waits up to 3 seconds for each connection that is busy, and then leaves that work to finish by itself:
 * a patcher function, also one of the host's table, may still be running, and a child whose time to exit had
 * begun is still killed when that is over. Not for use inside a callback.
 */
VANTOR_API int VantorServerController_Remove(void);

/* ---- The game's side ---- */

/*
 * Makes the controller, in place of an earlier one. The paths are only for KillProcesses. Returns 1.
 * Not for use inside a callback.
 */
VANTOR_API int VantorGameController_Init(const char* firstPath, const char* secondPath);

/* The callback comes when the launcher sends CLOSE or a malformed message. */
VANTOR_API int VantorGameController_SetExitCallback(void* userData, VantorExitCallback callback);
VANTOR_API int VantorGameController_SetReceiveChatMessageCallback(void* userData,
                                                                  VantorChatMessageCallback callback);

/*
 * Connects to the launcher's game port, the game's first argument. It may be tried again when nobody was
 * listening, and blocks only while the launcher's queue of new connections is full.
 */
VANTOR_API int VantorGameController_Start(int port);

/* The sends fail before Start and once the launcher has gone. Each is passed on to the AIR client. */
VANTOR_API int VantorGameController_SendGameLaunchedMessage(void);
VANTOR_API int VantorGameController_SendGameConnectedToServerMessage(void);
VANTOR_API int VantorGameController_SendGameVersionMismatchMessage(void);
VANTOR_API int VantorGameController_SendChatMessage(const char* text);

/* After either of these two, the game has 20 seconds to exit before the launcher kills it. */
VANTOR_API int VantorGameController_SendShutdownMessage(void);
VANTOR_API int VantorGameController_SendGameAbandonedMessage(void);

/* Sets `*out` to whether more than 149 seconds have passed since Start or the launcher's last heartbeat. */
VANTOR_API int VantorGameController_AreProcessesHung(int* out);

/*
 * KILLS every other process whose executable has the second path, the first path, or the name "Tessapine" or
 * "obrunt".
 */
VANTOR_API int VantorGameController_KillProcesses(void);

/*
 * Closes the connection, after up to 100 ms for what was sent to leave. It waits for a callback that is under
 * way, and none comes after it has returned. Not for use inside a callback.
 */
VANTOR_API int VantorGameController_Remove(void);

#ifdef __cplusplus
}
#endif

#endif
