#include "ZorvFileSystem/Config/ConfigFile.h"

#include "ZorvFileSystem/Config/ConfigPaths.h"
#include "ZorvFileSystem/Config/ConfigStorage.h"
#include "ZorvFileSystem/Config/IniText.h"
#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <cinttypes>

namespace Zorv {
namespace {

constexpr LogGroupMask kLogGroups = kLogGroupDBG | kLogGroupDSK;
constexpr std::string_view kNoFloat = "$##$";

/// The one kind of file whose text is read although it has a cache of its own.
bool PrefersText(const char* path) {
    char name[kMaxPath];
    char ext[kMaxPath];
    if (!std_splitpath(path, nullptr, 0, nullptr, 0, name, sizeof name, ext, sizeof ext) ||
        std_stricmp(ext, ".ini") != 0)
        return false;
    // Not std_strcasestr, which folds the "I" by the player's locale.
    std::string searched = *name ? name : path;
    NormalizeConfigPath(searched);
    return std_strstr(searched.c_str(), "recitems");
}

/// Callers name sections and keys by terminated texts.
std::string_view UpToNul(std::string_view name) {
    return name.substr(0, name.find('\0'));
}

void LogPair(LogLevel level, const char* complaint, const IniScanner::Pair& pair, const char* path) {
    Log(level, kLogGroups, "%s ([%s, %s] in %s\n", complaint, std::string(pair.key).c_str(),
        pair.value.empty() ? "NULL" : std::string(pair.value).c_str(), path);
}

bool IsTrue(const char* text) {
    return std_stricmp(text, "true") == 0;
}

void Convert(const char* text, int32& out) {
    out = std_atoi(text);
    if (out == 0 && IsTrue(text))
        out = 1;
}

void Convert(const char* text, int64& out) {
    if (std_sscanf(text, "%" SCNd64, &out) != 1 && IsTrue(text))
        out = 1;
}

void Convert(const char* text, float& out) {
    out = static_cast<float>(std_atof(text));
}

void Convert(const char* text, bool& out) {
    out = std_atoi(text) != 0 || IsTrue(text);
}

template <std::size_t N>
void Convert(const char* text, float (&out)[N]) {
    float numbers[4];
    const int count = std_sscanf(text, "%f %f %f %f", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    std::copy_n(numbers, std::clamp<int>(count, 0, N), out);
}

/// An assignment that also takes arrays, and the same object on both sides.
template <typename Value>
void Assign(Value& out, const Value& value) {
    std::memmove(&out, &value, sizeof value);
}

} // namespace

ConfigFile::ConfigFile(const char* name, const char* defaultsPath, const char* textPath)
    : mName(OrEmpty(name)) {
    mCompiledLoaded = LoadCompiled(textPath);
    if (!mCompiledLoaded)
        mCompiledLoaded = mCompiledFromDefaults = LoadCompiled(defaultsPath);
    else if (!PrefersText(textPath))
        return;

    StoreModificationTime(name);
    mTextPath = OrEmpty(textPath);
    mDefaultsPath = OrEmpty(defaultsPath);
    ReloadText();
}

bool ConfigFile::ReloadText() {
    mTextValues.clear();
    const int32 own = ParseText(mTextPath.c_str(), false);
    const int32 defaults = ParseText(mDefaultsPath.c_str(), true);
    return mTextLoaded = own == kParsed || defaults == kParsed;
}

int32 ConfigFile::ParseText(const char* path, bool isDefaults) {
    const std::optional<std::vector<char>> bytes = path ? ConfigStorage::Read(path) : std::nullopt;
    if (!bytes || bytes->empty())
        return kNotParsed;

    // There are no more pairs than equals signs, and growing the map by steps is slow.
    mTextValues.reserve(mTextValues.size() + static_cast<std::size_t>(std::ranges::count(*bytes, '=')));
    IniScanner scanner({bytes->data(), bytes->size()});
    const char* hashedSection = nullptr;
    uint32 sectionHash = 0;
    while (const std::optional<IniScanner::Pair> pair = scanner.Next()) {
        if (pair->section.empty()) {
            LogPair(kLogError, "Key/value pair found outside section", *pair, path);
            continue;
        }
        if (pair->section.data() != hashedSection) {
            hashedSection = pair->section.data();
            sectionHash = ConfigKey(std::string(pair->section).c_str()).hash;
        }
        uint32 hash = sectionHash;
        HashNoCaseAppend(hash, UpToNul(pair->key));
        if (!mTextValues.try_emplace(hash, pair->value).second && !isDefaults)
            LogPair(kLogWarn, "Duplicate key/value pair", *pair, path);
    }
    return kParsed;
}

bool ConfigFile::LoadCompiled(const char* path) {
    const std::optional<std::vector<char>> bytes =
        path && *path ? ConfigStorage::Read(path + std::string(kCompiledConfigSuffix)) : std::nullopt;
    if (!bytes)
        return false;
    if (ParseCompiled(ByteReader(bytes->data(), bytes->size())))
        return true;
    Log(kLogWarn, kLogGroups, "ConfigFile: Old version needs to be recompiled: '%s'\n", mName.c_str());
    return false;
}

int32 ConfigFile::StoreModificationTime(const char* path) {
    struct stat status {};
    const bool known = std_stat(ConfigStorage::DiskPathOf(OrEmpty(path)).c_str(), &status) == 0;
    return mModificationTime = known ? static_cast<int32>(status.st_mtime) : 0;
}

bool ConfigFile::HasFileChanged(const char* path) {
    const int32 before = mModificationTime;
    return StoreModificationTime(path) != before;
}

const std::string* ConfigFile::TextOf(uint32 hash) const {
    const auto entry = mTextValues.find(hash);
    return entry != mTextValues.end() ? &entry->second : nullptr;
}

template <typename Value>
bool ConfigFile::Get(Value& out, uint32 hash, const Value& fallback, CompiledLookup<Value> lookup) const {
    const std::string* text = mTextLoaded ? TextOf(hash) : nullptr;
    if (!text)
        return GetCompiled(out, hash, fallback, lookup);
    Convert(text->c_str(), out);
    return true;
}

template <typename Value>
bool ConfigFile::GetCompiled(Value& out, uint32 hash, const Value& fallback,
                             CompiledLookup<Value> lookup) const {
    // A lookup may write although it fails, or find a key and write nothing.
    Value value;
    Assign(value, mTextLoaded ? fallback : out);
    const bool found = ConsultsCompiled() && (this->*lookup)(hash, value);
    Assign(out, found ? value : fallback);
    return found;
}

bool ConfigFile::GetInt(int32& out, uint32 hash, int32 fallback) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledInt);
}

bool ConfigFile::GetInt64(int64& out, uint32 hash, int64 fallback) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledInt64);
}

bool ConfigFile::GetFloat(float& out, uint32 hash, float fallback) const {
    if (const std::string* text = TextOf(hash); mTextLoaded && text && *text == kNoFloat) {
        GetCompiled(out, hash, fallback, &CompiledConfig::FindCompiledFloatAny);
        return true;
    }
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledFloatAny);
}

bool ConfigFile::GetBool(bool& out, uint32 hash, bool fallback) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledBool);
}

bool ConfigFile::GetVector2(float (&out)[2], uint32 hash, const float (&fallback)[2]) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledVector2Any);
}

bool ConfigFile::GetVector3(float (&out)[3], uint32 hash, const float (&fallback)[3]) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledVector3Any);
}

bool ConfigFile::GetVector4(float (&out)[4], uint32 hash, const float (&fallback)[4]) const {
    return Get(out, hash, fallback, &CompiledConfig::FindCompiledVector4);
}

bool ConfigFile::GetString(std::string& out, uint32 hash, const char* fallback) const {
    if (mTextLoaded && TextOf(hash))
        return FindText(out, hash, fallback);
    if (ConsultsCompiled() && RenderCompiledAsText(hash, out))
        return true;
    out = OrEmpty(fallback);
    return false;
}

bool ConfigFile::FindText(std::string& out, uint32 hash, const char* defaultText) const {
    const std::string* text = TextOf(hash);
    out = text ? std::string_view(*text) : OrEmpty(defaultText);
    return text;
}

bool ConfigFile::HasKey(const char* section, const char* key) const {
    std::string ignored;
    return GetString(ignored, section, key, "dummy");
}

} // namespace Zorv
