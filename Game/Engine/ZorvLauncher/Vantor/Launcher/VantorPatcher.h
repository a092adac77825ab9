#pragma once

#include "Vantor/Vantor.h"

#include <atomic>

// The bridge to the patcher, process-wide. Any thread may call.

/// -1 before the first set-up, 1 while patching is available, else 0.
extern std::atomic<int> gVantorPatcherAvailable;

/// Loads "patcher.dylib" from the working directory, in place of an earlier one, or takes the host's table
/// when the library is missing or incomplete. Returns 1 when patching is available, else -1.
int VantorPatcher_Init();

/// The table that the host gave the controller; null without either.
const VantorPatcherFunctions* VantorPatcher_GetFunctionTable();

// Each of these logs the request, where it has a text, and returns the result of the patcher's function of
// that name, or 0 when patching is unavailable.

int VantorPatcher_GameVersionToPath(const char* version, char* pathOut, int size);
int VantorPatcher_InstallGameVersion(const char* request);
int VantorPatcher_CancelInstallGame();
int VantorPatcher_GetInstallGameProgress(char* buffer, int size);
int VantorPatcher_PreviewGameVersion(const char* request);
int VantorPatcher_CancelPreviewGame();
int VantorPatcher_GetPreviewGameProgress(char* buffer, int size);
int VantorPatcher_UninstallGameVersion(const char* request);
int VantorPatcher_CancelUninstallGame();
int VantorPatcher_GetUninstallGameProgress(char* buffer, int size);
int VantorPatcher_PreviewUninstallGameVersion(const char* request);
int VantorPatcher_CancelPreviewUninstallGame();
int VantorPatcher_GetPreviewUninstallGameProgress(char* buffer, int size);
int VantorPatcher_EnumerateInstalledGameVersions(char* buffer, int size);
int VantorPatcher_EnumerateUninstallableGameVersions(char* buffer, int size);
int VantorPatcher_EnumerateLatestGameVersions(const char* request, char* buffer, int size);
int VantorPatcher_InstalledGameVersionSize(char* buffer, int size);
int VantorPatcher_InstalledGameVersionSizeProgress(char* buffer, int size);
int VantorPatcher_CancelInstalledGameVersionSize();
int VantorPatcher_KeepInstalledVersions(const char* request, char* buffer, int size);
