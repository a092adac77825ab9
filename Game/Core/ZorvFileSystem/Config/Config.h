#pragma once

#include "ZorvFileSystem/Config/ConfigKey.h"

#include <array>
#include <string>
#include <vector>

// Config values by path, through the process's ConfigFileManager: a file is parsed once and answered from
// memory until it is written, marked or read with `forceReload`. A reader never fails; a missing file,
// section or key gives its `fallback`. Nothing is locked: one thread at a time may use config files.

namespace Zorv {

/// The size of the buffers that texts are returned in. Longer texts are cut.
inline constexpr uint_size kConfigTextSize = 5024;

bool ConfigFileExists(const char* path);
void MarkConfigForReload(const char* path);

// Readers. ConfigFile tells how a text becomes each type.

int GetConfigInt(const char* path, const ConfigKey& key, int fallback, bool forceReload);
/// 0 for a text without a number.
int64 GetConfigInt64(const char* path, const ConfigKey& key, int64 fallback, bool forceReload);
float GetConfigFloat(const char* path, const ConfigKey& key, float fallback, bool forceReload);
bool GetConfigBool(const char* path, const ConfigKey& key, bool fallback, bool forceReload);

// Components that the text lacks come from the fallback.
std::array<float, 2> GetConfigVector2(const char* path, const ConfigKey& key, const float (&fallback)[2],
                                      bool forceReload);
std::array<float, 3> GetConfigVector3(const char* path, const ConfigKey& key, const float (&fallback)[3],
                                      bool forceReload);
std::array<float, 4> GetConfigVector4(const char* path, const ConfigKey& key, const float (&fallback)[4],
                                      bool forceReload);

/// "R G B A" as 0xAARRGGBB. A missing number is 0, or 255 for A; an empty text gives the fallback.
uint32 GetConfigColor(const char* path, const ConfigKey& key, const uint32& fallback, bool forceReload);

// Decimal, octal and hexadecimal numbers, as many as the text has. False for an absent or empty text.
bool GetConfigIntArray(const char* path, const ConfigKey& key, int out[6], bool forceReload);
bool GetConfigIntArray4(const char* path, const ConfigKey& key, int out[4], bool forceReload);

bool HasConfigKey(const char* path, const ConfigKey& key, bool forceReload);

/// Copies what fits and terminates, unless `dstSize` is 0. `dst` may be `fallback`.
void GetConfigStringByKey(const ConfigKey& key, const char* fallback, char* dst, uint_size dstSize,
                          const char* path, bool forceReload);
/// Valid until the next call of this function.
const char* GetConfigStringByKeyStatic(const char* path, const ConfigKey& key, const char* fallback,
                                       bool forceReload);
/// Valid until the next call of this function or of GetConfigStringWithPrefix.
const char* GetConfigStringStatic(const char* path, const ConfigKey& key, const char* fallback,
                                  bool forceReload);

// The value of `prefix` + `key`, failing that of `key`.
const char* GetConfigStringWithPrefix(const char* path, const char* prefix, const char* section,
                                      const char* key, const char* fallback);
float GetConfigFloatWithPrefix(const char* path, const char* prefix, const char* section, const char* key,
                               float fallback);

/// Replaces `out` with the pieces between " ", ",", "|" and ":" that are not empty.
void SplitConfigList(const std::string& value, std::vector<std::string>& out);

// Writers change one value and keep the rest of the file, which they create with its directories if need be.
// A failure is logged and leaves the file as it was. They refuse a line end in any text, "]" in the section
// and "=" or "[" in the key. A compiled cache is not updated. Floats get four decimals.
//
// Writers in many processes may share a file: each holds its folder's turn (FolderTurn) from its read of the
// file to the rename of the new one, so none undoes a value that another wrote with success, and a reader
// finds the old file or the new one, whole. The folder must be readable for that. A writer killed in its turn
// holds no one up. In a child forked without exec from inside a write, that write fails; the parent's goes
// on.

bool WriteConfigValue(const char* path, const char* section, const char* key, const char* value);
bool WriteConfigBool(const char* path, const char* section, const char* key, bool value);
bool WriteConfigInt(const char* path, const char* section, const char* key, int value);
bool WriteConfigInt64(const char* path, const char* section, const char* key, int64 value);
bool WriteConfigFloat(const char* path, const char* section, const char* key, float value);
bool WriteConfigVector3(const char* path, const char* section, const char* key, const float (&value)[3]);

// The readers by section and key.

inline int GetConfigInt(const char* path, const char* section, const char* key, int fallback,
                        bool forceReload) {
    return GetConfigInt(path, {section, key}, fallback, forceReload);
}
inline int64 GetConfigInt64(const char* path, const char* section, const char* key, int64 fallback,
                            bool forceReload) {
    return GetConfigInt64(path, {section, key}, fallback, forceReload);
}
inline float GetConfigFloat(const char* path, const char* section, const char* key, float fallback,
                            bool forceReload) {
    return GetConfigFloat(path, {section, key}, fallback, forceReload);
}
inline bool GetConfigBool(const char* path, const char* section, const char* key, bool fallback,
                          bool forceReload) {
    return GetConfigBool(path, {section, key}, fallback, forceReload);
}
inline std::array<float, 2> GetConfigVector2(const char* path, const char* section, const char* key,
                                             const float (&fallback)[2], bool forceReload) {
    return GetConfigVector2(path, {section, key}, fallback, forceReload);
}
inline std::array<float, 3> GetConfigVector3(const char* path, const char* section, const char* key,
                                             const float (&fallback)[3], bool forceReload) {
    return GetConfigVector3(path, {section, key}, fallback, forceReload);
}
inline std::array<float, 4> GetConfigVector4(const char* path, const char* section, const char* key,
                                             const float (&fallback)[4], bool forceReload) {
    return GetConfigVector4(path, {section, key}, fallback, forceReload);
}
inline uint32 GetConfigColor(const char* path, const char* section, const char* key, const uint32& fallback,
                             bool forceReload) {
    return GetConfigColor(path, {section, key}, fallback, forceReload);
}
inline bool GetConfigIntArray(const char* path, const char* section, const char* key, int out[6],
                              bool forceReload) {
    return GetConfigIntArray(path, {section, key}, out, forceReload);
}
inline bool GetConfigIntArray4(const char* path, const char* section, const char* key, int out[4],
                               bool forceReload) {
    return GetConfigIntArray4(path, {section, key}, out, forceReload);
}
inline bool HasConfigKey(const char* path, const char* section, const char* key, bool forceReload) {
    return HasConfigKey(path, {section, key}, forceReload);
}
inline void GetConfigString(const char* section, const char* key, const char* fallback, char* dst,
                            uint_size dstSize, const char* path, bool forceReload) {
    GetConfigStringByKey({section, key}, fallback, dst, dstSize, path, forceReload);
}
inline const char* GetConfigStringStatic(const char* path, const char* section, const char* key,
                                         const char* fallback, bool forceReload) {
    return GetConfigStringStatic(path, {section, key}, fallback, forceReload);
}

} // namespace Zorv
