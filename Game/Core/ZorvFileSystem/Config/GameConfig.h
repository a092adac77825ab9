#pragma once

#include "ZorvFileSystem/Config/Config.h"

// The two standard files, Game.cfg and Input.ini. The user's file overrides the shipped one, which overrides
// the caller's fallback. Otherwise each function behaves as its counterpart in Config.h.

namespace Zorv {

const char* GetDefaultGameConfigPath();
const char* GetDefaultInputConfigPath();

// In GetConfigDirectory. The first call fixes the path and, if no file is there, moves one from "DATA/CFG/".
const char* GetUserGameConfigPath();
const char* GetUserInputConfigPath();

int GetGameConfigInt(const char* section, const char* key, int fallback, bool forceReload);
int64 GetGameConfigInt64(const char* section, const char* key, int64 fallback, bool forceReload);
float GetGameConfigFloat(const char* section, const char* key, float fallback, bool forceReload);
bool GetGameConfigBool(const char* section, const char* key, bool fallback, bool forceReload);
std::array<float, 3> GetGameConfigVector3(const char* section, const char* key, const float (&fallback)[3],
                                          bool forceReload);
uint32 GetGameConfigColor(const char* section, const char* key, const uint32& fallback, bool forceReload);

// Each result is valid until the next call of the same function.
const char* GetGameConfigString(const char* section, const char* key, const char* fallback, bool forceReload);
const char* GetInputConfigString(const char* section, const char* key, const char* fallback,
                                 bool forceReload);

// Into the user's Game.cfg.
bool WriteGameConfigBool(const char* section, const char* key, bool value);
bool WriteGameConfigInt(const char* section, const char* key, int value);
bool WriteGameConfigInt64(const char* section, const char* key, int64 value);
bool WriteGameConfigFloat(const char* section, const char* key, float value);
bool WriteGameConfigString(const char* section, const char* key, const char* value);

} // namespace Zorv
