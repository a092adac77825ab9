/*
 * Layers the user's Game.cfg and Input.ini over the shipped ones. Each getter reads the shipped
 * file with the caller's fallback, then reads the user's file with that result as the fallback, so
 * the last file that has the key decides. Writers touch only the user's Game.cfg. The user paths
 * are settled once, on first use, which may move an older file into the config directory before
 * anything reads or writes it there.
 */
#include "ZorvFileSystem/Config/GameConfig.h"

#include "ZorvFileSystem/Config/ConfigStorage.h"
#include "ZorvFileSystem/InstallLayout.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

namespace Zorv {
namespace {

// A file already in the config directory wins, and the old one then stays where it is. Both are
// looked up in their disk spelling so that a difference in case does not hide them, but the
// returned path keeps the spelling built here.
std::string AdoptUserFile(const std::string& name) {
    std::string path = GetConfigDirectory() + name;
    const std::string current = ConfigStorage::DiskPathOf(path);
    const std::string old = ConfigStorage::DiskPathOf("DATA/CFG/" + name);
    if (!IsFile(current.c_str()) && IsFile(old.c_str()))
        std_rename(old.c_str(), current.c_str());
    return path;
}

template <typename Value, typename Fallback = Value>
Value ReadGameConfig(Value (*read)(const char*, const ConfigKey&, Fallback, bool), const ConfigKey& key,
                     Value fallback, bool forceReload) {
    // With a fallback of 5, a shipped 7 and no user value the result is 7; a user value of 9 makes
    // it 9. The one key serves both reads, so its names are hashed once.
    const Value shipped = read(GetDefaultGameConfigPath(), key, fallback, forceReload);
    return read(GetUserGameConfigPath(), key, shipped, forceReload);
}

// Taking the array by reference keeps `sizeof text` the size of the whole buffer; for a pointer it
// would be the pointer's size.
const char* ReadText(char (&text)[kConfigTextSize], const char* shippedPath, const char* userPath,
                     const ConfigKey& key, const char* fallback, bool forceReload) {
    GetConfigStringByKey(key, fallback, text, sizeof text, shippedPath, forceReload);
    // The shipped result is fallback and destination at once, so GetConfigStringByKey must cope
    // with a fallback that lies in its own output buffer.
    GetConfigStringByKey(key, text, text, sizeof text, userPath, forceReload);
    return text;
}

} // namespace

const char* GetDefaultGameConfigPath() {
    return "DATA/CFG/defaults/Game.cfg";
}

const char* GetDefaultInputConfigPath() {
    return "DATA/CFG/defaults/Input.ini";
}

const char* GetUserGameConfigPath() {
    // The static runs AdoptUserFile once and keeps the characters alive for the returned pointer.
    static const std::string path = AdoptUserFile("Game.cfg");
    return path.c_str();
}

const char* GetUserInputConfigPath() {
    static const std::string path = AdoptUserFile("Input.ini");
    return path.c_str();
}

int GetGameConfigInt(const char* section, const char* key, int fallback, bool forceReload) {
    return ReadGameConfig(GetConfigInt, {section, key}, fallback, forceReload);
}

int64 GetGameConfigInt64(const char* section, const char* key, int64 fallback, bool forceReload) {
    return ReadGameConfig(GetConfigInt64, {section, key}, fallback, forceReload);
}

float GetGameConfigFloat(const char* section, const char* key, float fallback, bool forceReload) {
    return ReadGameConfig(GetConfigFloat, {section, key}, fallback, forceReload);
}

bool GetGameConfigBool(const char* section, const char* key, bool fallback, bool forceReload) {
    return ReadGameConfig(GetConfigBool, {section, key}, fallback, forceReload);
}

std::array<float, 3> GetGameConfigVector3(const char* section, const char* key, const float (&fallback)[3],
                                          bool forceReload) {
    // Arrays cannot be passed or returned by value, so this does not fit ReadGameConfig. The
    // shipped result is unpacked and rebuilt as the array that the second call expects for its
    // fallback.
    const auto [x, y, z] = GetConfigVector3(GetDefaultGameConfigPath(), section, key, fallback, forceReload);
    return GetConfigVector3(GetUserGameConfigPath(), section, key, {x, y, z}, forceReload);
}

uint32 GetGameConfigColor(const char* section, const char* key, const uint32& fallback, bool forceReload) {
    return ReadGameConfig(GetConfigColor, {section, key}, fallback, forceReload);
}

const char* GetGameConfigString(const char* section, const char* key, const char* fallback,
                                bool forceReload) {
    static char text[kConfigTextSize];
    return ReadText(text, GetDefaultGameConfigPath(), GetUserGameConfigPath(), {section, key}, fallback,
                    forceReload);
}

const char* GetInputConfigString(const char* section, const char* key, const char* fallback,
                                 bool forceReload) {
    // A buffer apart from that of GetGameConfigString, so a caller can hold one result of each at
    // the same time.
    static char text[kConfigTextSize];
    return ReadText(text, GetDefaultInputConfigPath(), GetUserInputConfigPath(), {section, key}, fallback,
                    forceReload);
}

// The shipped file is left alone. As the user's file is read last, a value stored there overrides
// it.
bool WriteGameConfigBool(const char* section, const char* key, bool value) {
    return WriteConfigBool(GetUserGameConfigPath(), section, key, value);
}

bool WriteGameConfigInt(const char* section, const char* key, int value) {
    return WriteConfigInt(GetUserGameConfigPath(), section, key, value);
}

bool WriteGameConfigInt64(const char* section, const char* key, int64 value) {
    return WriteConfigInt64(GetUserGameConfigPath(), section, key, value);
}

bool WriteGameConfigFloat(const char* section, const char* key, float value) {
    return WriteConfigFloat(GetUserGameConfigPath(), section, key, value);
}

bool WriteGameConfigString(const char* section, const char* key, const char* value) {
    return WriteConfigValue(GetUserGameConfigPath(), section, key, value);
}

} // namespace Zorv
