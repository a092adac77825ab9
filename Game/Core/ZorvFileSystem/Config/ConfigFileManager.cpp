#include "ZorvFileSystem/Config/ConfigFileManager.h"

#include "ZorvFileSystem/Config/ConfigPaths.h"
#include "ZorvFileSystem/Config/ConfigStorage.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

bool IsNeverLocalized(const char* path) {
    return std_strstr(path, "\\Spells\\") || std_strstr(path, "/Spells/");
}

std::unique_ptr<ConfigFilePair> BuildPair(const char* path) {
    std::string spelling = path;
    File::NormalizeSeparators(spelling);
    std::string dir;
    std::string name;
    std::string ext;
    File::SplitPath(spelling.c_str(), dir, name, ext);

    ConfigStorage::MakeRoomFor(path);
    const std::string defaults = ConfigStorage::NormalFormOf(dir + "defaults/" + name + "." + ext);
    const std::string localized = FindLocalizedConfigPath(path, ext.c_str());
    ConfigStorage::MakeRoomFor(localized);
    const std::string documentName = ConfigStorage::NormalFormOf(localized);

    auto pair = std::make_unique<ConfigFilePair>();
    pair->base = std::make_unique<ConfigFile>(documentName.c_str(), defaults.c_str(), path);
    if (localized != path && !IsNeverLocalized(path))
        pair->locale =
            std::make_unique<ConfigFile>(documentName.c_str(), documentName.c_str(), localized.c_str());
    return pair;
}

bool IsReloadRequested(const ConfigFilePair& pair) {
    return pair.base->IsReloadRequested() || (pair.locale && pair.locale->IsReloadRequested());
}

void RequestReload(ConfigFilePair* pair) {
    if (!pair)
        return;
    pair->base->SetReloadFlag(true);
    if (pair->locale)
        pair->locale->SetReloadFlag(true);
}

template <typename Value, typename Fallback>
bool Ask(const ConfigFilePair* pair, bool (ConfigFile::*getter)(Value&, uint32, Fallback) const, Value& out,
         const ConfigKey& key, std::type_identity_t<Fallback> fallback) {
    return (pair->locale && (*pair->locale.*getter)(out, key.hash, fallback)) ||
           (*pair->base.*getter)(out, key.hash, fallback);
}

} // namespace

ConfigFileManager& ConfigFileManager::GetInstance() {
    static ConfigFileManager instance;
    return instance;
}

ConfigFilePair* ConfigFileManager::Find(const char* path) {
    const auto entry = mDocuments.find(OrEmpty(path));
    return entry != mDocuments.end() ? entry->second.get() : nullptr;
}

bool ConfigFileManager::IsLastPath(const char* path) const {
    // The plain comparison is far quicker, and nearly always the one that succeeds.
    return mLastPair && path &&
           (std_strcmp(path, mLastPath.c_str()) == 0 || std_stricmp(path, mLastPath.c_str()) == 0);
}

ConfigFilePair* ConfigFileManager::Resolve(const char* path, bool forceReload) {
    path = OrEmpty(path);
    if (!IsLastPath(path)) {
        ConfigFilePair* known = Find(path);
        mLastPath = path;
        mLastPair = known;
    }
    if (mLastPair && !forceReload && !IsReloadRequested(*mLastPair))
        return mLastPair;

    std::unique_ptr<ConfigFilePair> pair = BuildPair(path);
    // The old pair may be kept under another spelling than the new one will be.
    mLastPair = nullptr;
    mDocuments.erase(mLastPath);
    mLastPath = path;
    return mLastPair = (mDocuments[mLastPath] = std::move(pair)).get();
}

bool ConfigFileManager::Exists(const char* path) {
    const ConfigFilePair* pair = Resolve(path, false);
    return pair->locale || pair->base->HasData();
}

void ConfigFileManager::MarkForReload(const char* path) {
    RequestReload(Find(path));
}

void ConfigFileManager::MarkWritten(const char* path) {
    MarkForReload(path);
    if (IsLastPath(path))
        RequestReload(mLastPair);
}

void ConfigFileManager::Forget(const char* path) {
    if (!path || !*path)
        return;
    if (IsLastPath(path))
        mLastPair = nullptr;
    mDocuments.erase(path);
}

void ConfigFileManager::NormalizePath(std::string& out, const char* path) {
    out = OrEmpty(path);
    NormalizeConfigPath(out);
}

bool ConfigFileManager::GetInt(int32& out, const char* path, const ConfigKey& key, int32 fallback,
                               bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetInt, out, key, fallback);
}

bool ConfigFileManager::GetInt64(int64& out, const char* path, const ConfigKey& key, int64 fallback,
                                 bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetInt64, out, key, fallback);
}

bool ConfigFileManager::GetFloat(float& out, const char* path, const ConfigKey& key, float fallback,
                                 bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetFloat, out, key, fallback);
}

bool ConfigFileManager::GetBool(bool& out, const char* path, const ConfigKey& key, bool fallback,
                                bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetBool, out, key, fallback);
}

bool ConfigFileManager::GetVector2(float (&out)[2], const char* path, const ConfigKey& key,
                                   const float (&fallback)[2], bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetVector2, out, key, fallback);
}

bool ConfigFileManager::GetVector3(float (&out)[3], const char* path, const ConfigKey& key,
                                   const float (&fallback)[3], bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetVector3, out, key, fallback);
}

bool ConfigFileManager::GetVector4(float (&out)[4], const char* path, const ConfigKey& key,
                                   const float (&fallback)[4], bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetVector4, out, key, fallback);
}

bool ConfigFileManager::GetString(std::string& out, const char* path, const ConfigKey& key,
                                  const char* fallback, bool forceReload) {
    return Ask(Resolve(path, forceReload), &ConfigFile::GetString, out, key, fallback);
}

bool ConfigFileManager::HasKey(const char* path, const ConfigKey& key, bool forceReload) {
    std::string ignored;
    return GetString(ignored, path, key, "dummy", forceReload);
}

} // namespace Zorv
