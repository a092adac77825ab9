#pragma once

#include "ZorvFileSystem/Config/ConfigFile.h"

#include <memory>

namespace Zorv {

/// The documents of one path.
struct ConfigFilePair {
    std::unique_ptr<ConfigFile> base;   ///< The file over its "defaults/" companion. Never null.
    std::unique_ptr<ConfigFile> locale; ///< The variant for the config locale, if there is one.
};

/// Loads config files on first use and keeps them by path, exactly as it was spelled; only the path asked for
/// last is also recognised in another case. Nothing is locked: one thread at a time may use it.
class ConfigFileManager {
public:
    ConfigFileManager() = default;
    ConfigFileManager(const ConfigFileManager&) = delete;
    ConfigFileManager& operator=(const ConfigFileManager&) = delete;

    /// The registry behind Config.h, made on first use and destroyed at exit.
    static ConfigFileManager& GetInstance();

    /// Never null, also when no file exists. The pair lives until its path, in whatever case, is rebuilt or
    /// forgotten. Building removes an empty directory that stands in the file's place.
    ConfigFilePair* Resolve(const char* path, bool forceReload);
    /// Whether the path has a variant, or any data from its file, its defaults or their caches.
    bool Exists(const char* path);

    /// Has the next Resolve rebuild the pair kept under exactly this path.
    void MarkForReload(const char* path);
    /// MarkForReload, and the same for a pair of another spelling that Resolve would answer with.
    void MarkWritten(const char* path);
    void Forget(const char* path);

    /// `out` becomes `path` after NormalizeConfigPath.
    static void NormalizePath(std::string& out, const char* path);

    // The getters of ConfigFile, asking the locale variant first.

    bool GetInt(int32& out, const char* path, const ConfigKey& key, int32 fallback, bool forceReload);
    bool GetInt64(int64& out, const char* path, const ConfigKey& key, int64 fallback, bool forceReload);
    bool GetFloat(float& out, const char* path, const ConfigKey& key, float fallback, bool forceReload);
    bool GetBool(bool& out, const char* path, const ConfigKey& key, bool fallback, bool forceReload);
    bool GetVector2(float (&out)[2], const char* path, const ConfigKey& key, const float (&fallback)[2],
                    bool forceReload);
    bool GetVector3(float (&out)[3], const char* path, const ConfigKey& key, const float (&fallback)[3],
                    bool forceReload);
    bool GetVector4(float (&out)[4], const char* path, const ConfigKey& key, const float (&fallback)[4],
                    bool forceReload);
    bool GetString(std::string& out, const char* path, const ConfigKey& key, const char* fallback,
                   bool forceReload);

    bool GetInt(int32& out, const char* path, const char* section, const char* key, int32 fallback,
                bool forceReload) {
        return GetInt(out, path, {section, key}, fallback, forceReload);
    }
    bool GetInt64(int64& out, const char* path, const char* section, const char* key, int64 fallback,
                  bool forceReload) {
        return GetInt64(out, path, {section, key}, fallback, forceReload);
    }
    bool GetFloat(float& out, const char* path, const char* section, const char* key, float fallback,
                  bool forceReload) {
        return GetFloat(out, path, {section, key}, fallback, forceReload);
    }
    bool GetBool(bool& out, const char* path, const char* section, const char* key, bool fallback,
                 bool forceReload) {
        return GetBool(out, path, {section, key}, fallback, forceReload);
    }
    bool GetVector2(float (&out)[2], const char* path, const char* section, const char* key,
                    const float (&fallback)[2], bool forceReload) {
        return GetVector2(out, path, {section, key}, fallback, forceReload);
    }
    bool GetVector3(float (&out)[3], const char* path, const char* section, const char* key,
                    const float (&fallback)[3], bool forceReload) {
        return GetVector3(out, path, {section, key}, fallback, forceReload);
    }
    bool GetVector4(float (&out)[4], const char* path, const char* section, const char* key,
                    const float (&fallback)[4], bool forceReload) {
        return GetVector4(out, path, {section, key}, fallback, forceReload);
    }
    bool GetString(std::string& out, const char* path, const char* section, const char* key,
                   const char* fallback, bool forceReload) {
        return GetString(out, path, {section, key}, fallback, forceReload);
    }

    bool HasKey(const char* path, const ConfigKey& key, bool forceReload);
    bool HasKey(const char* path, const char* section, const char* key, bool forceReload) {
        return HasKey(path, {section, key}, forceReload);
    }

private:
    ConfigFilePair* Find(const char* path);
    bool IsLastPath(const char* path) const;

    std::unordered_map<std::string, std::unique_ptr<ConfigFilePair>, StringHash> mDocuments;
    ConfigFilePair* mLastPair = nullptr; ///< Null, or the pair that mDocuments has under exactly mLastPath.
    std::string mLastPath;
};

} // namespace Zorv
