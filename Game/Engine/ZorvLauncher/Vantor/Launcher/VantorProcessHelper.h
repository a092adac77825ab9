#pragma once

#include "Vantor/Vantor.h"
#include "ZorvStandard/Types.h"

#include <optional>
#include <string>

// The launcher's three executables and its two children, process-wide. Any thread may call; no lock is held
// while a function waits. A `type` is a VantorProcessType, of which only AIR and GAME have a process.
// Before Init, after Remove or with an unsuitable type, a function logs that and gives 0 or an empty result.

/// Paths are cut at 1,023 characters.
int VantorProcessHelper_Init(const char* launcherPath, const char* airPath, const char* gamePath);
/// Keeps the paths and the children, and ends the waits of a launch that is under way.
int VantorProcessHelper_Remove();

/// A copy, since another thread may change the game's path.
int VantorProcessHelper_GetProcessPath(int type, std::string& out);
/// Empty, without a log entry, when not initialised.
std::optional<std::string> VantorProcessHelper_GetGamePath();
/// 0 when none was started.
int VantorProcessHelper_GetProcessId(int type, uint32* out);

enum class VantorLaunchResult { Started, Failed, Refused };
inline constexpr const char* kVantorLaunchFailure = "Failed to start process.\n";

/// Launches the program, resolved as for the existence checks, in its own directory. The AIR client gets
/// `commandLine` as one argument; for the others it is split at double quotes and blank pieces are dropped.
/// Holds the caller for 10 seconds, or for 5 when it refuses, as it does while that child still runs.
VantorLaunchResult VantorProcessHelper_StartProcess(int type, const char* commandLine);

/// Waits for the child, kills it if it is still there and gives it up to 2 seconds to go. 0 also when that
/// kill fails.
int VantorProcessHelper_WaitAndKillProcess(int type, uint32 timeoutMs);
/// The same with 20 seconds; then forgets the child.
int VantorProcessHelper_EndProcess(int type);
/// Kills every other process with the type's path, and waits likewise for the own child among them. Returns
/// whether there was any.
int VantorProcessHelper_TerminateProcesses(int type);

/// Chooses the game's executable, or with null the one given to Init, and forgets a running game without
/// stopping it.
int VantorProcessHelper_SelectGamePath(const char* path);
/// The same for callers that know the helper to be initialised; they assert it.
void VantorProcessHelper_OverrideGamePath(const char* path);
void VantorProcessHelper_RestoreDefaultGamePath();

// These work without Init; the last two log each file that is missing.

/// Where a program is looked for and launched from: a bare name, also one after "./" (or any other run of
/// "./" and slashes, such as ".//" or "././"), beside the own executable, and any other path as given. Empty
/// when the own executable's directory is unknown.
std::string VantorProcessHelper_ResolvePath(const char* path);
bool VantorProcessHelper_FileExists(const char* path);
int VantorProcessHelper_VerifyAllNeededFilesExist();
