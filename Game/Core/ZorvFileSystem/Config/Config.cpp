/*
 * Gives the rest of the program free functions for reading and writing config values, on top of
 * the one ConfigFileManager. Numbers and vectors are fetched by its typed getters through Read and
 * ReadVector, while colours and integer lists are parsed from the text that GetConfigStringByKey
 * delivers. The writers turn their value into text and end in WriteConfigValue, which changes the
 * stored file and then tells the manager.
 */
#include "ZorvFileSystem/Config/Config.h"

#include "ZorvFileSystem/Config/ConfigFileManager.h"
#include "ZorvFileSystem/Config/ConfigStorage.h"
#include "ZorvFileSystem/Config/IniText.h"
#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/Tokenize.h"

#include <algorithm>

namespace Zorv {
namespace {

ConfigFileManager& Registry() {
    return ConfigFileManager::GetInstance();
}

// Value and Fallback are separate because vectors are passed as references to arrays, and their
// fallback is const.
template <typename Value, typename Fallback>
using Getter = bool (ConfigFileManager::*)(Value&, const char*, const ConfigKey&, Fallback, bool);

template <typename Value>
Value Read(Getter<Value, Value> getter, const char* path, const ConfigKey& key, Value fallback,
           bool forceReload) {
    // Starts as the fallback, because the getter's result is ignored below: if it writes nothing,
    // the caller still gets a defined value.
    Value value = fallback;
    (Registry().*getter)(value, path, key, fallback, forceReload);
    return value;
}

template <std::size_t N>
std::array<float, N> ReadVector(Getter<float[N], const float (&)[N]> getter, const char* path,
                                const ConfigKey& key, const float (&fallback)[N], bool forceReload) {
    // A function cannot return a plain array, so the value is filled in one and converted at the
    // end.
    float value[N];
    std::ranges::copy(fallback, value);
    (Registry().*getter)(value, path, key, fallback, forceReload);
    return std::to_array(value);
}

bool ReadIntegers(const char* path, const ConfigKey& key, int* out, int capacity, bool forceReload) {
    char text[1024];
    GetConfigStringByKey(key, "", text, sizeof text, path, forceReload);
    int n[6];
    // %i takes the base from the prefix, so "0x10 010 10" reads as 16, 8 and 10.
    const int count = std_sscanf(text, "%i %i %i %i %i %i", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    // Copies only what was converted, since the rest of `n` is uninitialized; later elements of
    // `out` keep the caller's values. sscanf returns -1 for an empty text, which the clamp turns
    // into 0, and six numbers with a capacity of 4 give four.
    std::copy_n(n, std::clamp(count, 0, capacity), out);
    // Tells whether there was any text, not whether it held a number: "abc" returns true and
    // leaves `out` unchanged.
    return text[0] != '\0';
}

std::string Prefixed(const char* prefix, const char* key) {
    return std::string(OrEmpty(prefix)) + OrEmpty(key);
}

} // namespace

bool ConfigFileExists(const char* path) {
    return Registry().Exists(path);
}

void MarkConfigForReload(const char* path) {
    Registry().MarkForReload(path);
}

int GetConfigInt(const char* path, const ConfigKey& key, int fallback, bool forceReload) {
    return Read<int32>(&ConfigFileManager::GetInt, path, key, fallback, forceReload);
}

int64 GetConfigInt64(const char* path, const ConfigKey& key, int64 fallback, bool forceReload) {
    // Each document starts from 0: a variant that lacks the key would leave the fallback behind.
    const ConfigFilePair* pair = Registry().Resolve(path, forceReload);
    // The locale document is asked first, so its value hides the one in the base. Either of them
    // may be null.
    for (const ConfigFile* document : {pair->locale.get(), pair->base.get()}) {
        if (int64 value = 0; document && document->GetInt64(value, key.hash, fallback))
            return value;
    }
    return fallback;
}

float GetConfigFloat(const char* path, const ConfigKey& key, float fallback, bool forceReload) {
    return Read<float>(&ConfigFileManager::GetFloat, path, key, fallback, forceReload);
}

bool GetConfigBool(const char* path, const ConfigKey& key, bool fallback, bool forceReload) {
    return Read<bool>(&ConfigFileManager::GetBool, path, key, fallback, forceReload);
}

std::array<float, 2> GetConfigVector2(const char* path, const ConfigKey& key, const float (&fallback)[2],
                                      bool forceReload) {
    return ReadVector<2>(&ConfigFileManager::GetVector2, path, key, fallback, forceReload);
}

std::array<float, 3> GetConfigVector3(const char* path, const ConfigKey& key, const float (&fallback)[3],
                                      bool forceReload) {
    return ReadVector<3>(&ConfigFileManager::GetVector3, path, key, fallback, forceReload);
}

std::array<float, 4> GetConfigVector4(const char* path, const ConfigKey& key, const float (&fallback)[4],
                                      bool forceReload) {
    return ReadVector<4>(&ConfigFileManager::GetVector4, path, key, fallback, forceReload);
}

uint32 GetConfigColor(const char* path, const ConfigKey& key, const uint32& fallback, bool forceReload) {
    char text[kConfigTextSize];
    GetConfigStringByKey(key, "", text, sizeof text, path, forceReload);
    // The fallback serves only for a missing or empty text. Once there is text, channels that it
    // lacks are 0, or 255 for alpha.
    if (text[0] == '\0')
        return fallback;
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    std_sscanf(text, "%d %d %d %d", &red, &green, &blue, &alpha);
    uint32 color = 0;
    // The text has the order red, green, blue, alpha, but alpha goes into the top byte: "255 128
    // 0" gives 0xFFFF8000. The cast keeps the low eight bits and does not clamp, so 256 becomes 0
    // and -1 becomes 255.
    for (const int channel : {alpha, red, green, blue})
        color = color << 8 | static_cast<uint8>(channel);
    return color;
}

bool GetConfigIntArray(const char* path, const ConfigKey& key, int out[6], bool forceReload) {
    return ReadIntegers(path, key, out, 6, forceReload);
}

bool GetConfigIntArray4(const char* path, const ConfigKey& key, int out[4], bool forceReload) {
    return ReadIntegers(path, key, out, 4, forceReload);
}

bool HasConfigKey(const char* path, const ConfigKey& key, bool forceReload) {
    return Registry().HasKey(path, key, forceReload);
}

void GetConfigStringByKey(const ConfigKey& key, const char* fallback, char* dst, uint_size dstSize,
                          const char* path, bool forceReload) {
    std::string value;
    Registry().GetString(value, path, key, fallback, forceReload);
    std_strlcpy(dst, dstSize, value.c_str());
}

const char* GetConfigStringByKeyStatic(const char* path, const ConfigKey& key, const char* fallback,
                                       bool forceReload) {
    // The next call overwrites the result, whatever its key, so a caller that needs it longer must
    // copy it. Threads share this buffer too.
    static char text[kConfigTextSize];
    GetConfigStringByKey(key, fallback, text, sizeof text, path, forceReload);
    return text;
}

const char* GetConfigStringStatic(const char* path, const ConfigKey& key, const char* fallback,
                                  bool forceReload) {
    // Separate from the buffer of GetConfigStringByKeyStatic, so a result of one function survives
    // a call of the other. GetConfigStringWithPrefix returns this one.
    static char text[kConfigTextSize];
    GetConfigStringByKey(key, fallback, text, sizeof text, path, forceReload);
    return text;
}

const char* GetConfigStringWithPrefix(const char* path, const char* prefix, const char* section,
                                      const char* key, const char* fallback) {
    // The shared buffer is written once, at the end, since any argument may be an earlier result.
    std::string plain;
    // The plain key is read first and its value becomes the fallback for the prefixed key. With
    // prefix "hd_" and key "size", "hd_size" wins, then "size", then `fallback`.
    Registry().GetString(plain, path, section, key, fallback, false);
    return GetConfigStringStatic(path, section, Prefixed(prefix, key).c_str(), plain.c_str(), false);
}

float GetConfigFloatWithPrefix(const char* path, const char* prefix, const char* section, const char* key,
                               float fallback) {
    // The same two steps as in GetConfigStringWithPrefix: the prefixed key overrides the plain
    // one, which overrides the fallback.
    const float plain = GetConfigFloat(path, section, key, fallback, false);
    return GetConfigFloat(path, section, Prefixed(prefix, key).c_str(), plain, false);
}

void SplitConfigList(const std::string& value, std::vector<std::string>& out) {
    out = Tokenize(value, " ,|:");
}

bool WriteConfigValue(const char* path, const char* section, const char* key, const char* value) {
    // Captures the pointers and not the texts, so the arguments must stay valid for as long as the
    // edit may run.
    const auto edit = [=](std::string text) {
        SetIniValue(text, section, key, value);
        return text;
    };
    // The order matters: the null checks protect the calls after them, CanSetIniValue must agree
    // before the file is touched, and the manager is told only once the rewrite has succeeded.
    if (path && section && key && value && CanSetIniValue(section, key, value) &&
        ConfigStorage::Rewrite(path, edit)) {
        Registry().MarkWritten(path);
        return true;
    }
    // Any of the four may be null here, since that is one of the ways to fail, and %s needs a real
    // string.
    Log(kLogError, kLogGroupDBG | kLogGroupDSK, "Failed to write value %s for %s:%s in %s.\n", OrEmpty(value),
        OrEmpty(key), OrEmpty(section), OrEmpty(path));
    return false;
}

bool WriteConfigBool(const char* path, const char* section, const char* key, bool value) {
    return WriteConfigInt64(path, section, key, value ? 1 : 0);
}

bool WriteConfigInt(const char* path, const char* section, const char* key, int value) {
    return WriteConfigInt64(path, section, key, value);
}

bool WriteConfigInt64(const char* path, const char* section, const char* key, int64 value) {
    // The temporary string lives until the call has returned, so the pointer is good for all of
    // WriteConfigValue.
    return WriteConfigValue(path, section, key, std::to_string(value).c_str());
}

bool WriteConfigFloat(const char* path, const char* section, const char* key, float value) {
    // Four decimals are kept, so a value may not read back exactly: 1.23456 is stored as 1.2346
    // and 0.00001 as 0.0000.
    return WriteConfigValue(path, section, key, StringPrintf("%.4f", value).c_str());
}

bool WriteConfigVector3(const char* path, const char* section, const char* key, const float (&value)[3]) {
    // The numbers are separated by single spaces: 1, 0.5 and -2 become "1.0000 0.5000 -2.0000".
    return WriteConfigValue(path, section, key,
                            StringPrintf("%.4f %.4f %.4f", value[0], value[1], value[2]).c_str());
}

} // namespace Zorv
