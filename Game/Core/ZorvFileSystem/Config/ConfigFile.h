#pragma once

#include "ZorvFileSystem/Config/CompiledConfig.h"
#include "ZorvFileSystem/Config/ConfigKey.h"

#include <string>
#include <unordered_map>

namespace Zorv {

/// One config file over a file of defaults, each from its text or its compiled cache as Docs/Formats.md
/// tells. Paths ignore case. A document is used by one thread at a time.
class ConfigFile : public CompiledConfig {
public:
    // Results of ParseText.
    static constexpr int32 kParsed = 0;
    static constexpr int32 kNotParsed = static_cast<int32>(0x80004005);

    /// Loads what there is; no file need exist. `name` is the path for log lines and for the time kept.
    ConfigFile(const char* name, const char* defaultsPath, const char* textPath);

    /// Forgets the text values and parses both files again. False when both are missing or empty, and for a
    /// document that answers from its own cache alone.
    bool ReloadText();
    /// Adds the pairs of a file whose keys are new. Fails for a null path and a missing or empty file.
    int32 ParseText(const char* path, bool isDefaults);
    /// Reads the cache of the text file at `path`. One that is there but refused is logged.
    bool LoadCompiled(const char* path);

    bool HasData() const { return mTextLoaded || mCompiledLoaded; }

    void SetReloadFlag(bool requested) { mReloadRequested = requested; }
    bool IsReloadRequested() const { return mReloadRequested; }

    /// Keeps and returns the time of a file on disk, in seconds; 0 when it has none.
    int32 StoreModificationTime(const char* path);
    /// StoreModificationTime, telling whether the time differs from the one kept before.
    bool HasFileChanged(const char* path);

    // A getter returns whether the key is there. If not, `out` becomes exactly `fallback`.

    /// The number that the text begins with, or 1 for "true".
    bool GetInt(int32& out, uint32 hash, int32 fallback) const;
    /// The same, but any other text leaves `out` alone.
    bool GetInt64(int64& out, uint32 hash, int64 fallback) const;
    /// The text "$##$" stands for the fallback.
    bool GetFloat(float& out, uint32 hash, float fallback) const;
    /// Whether GetInt of the text is not 0.
    bool GetBool(bool& out, uint32 hash, bool fallback) const;
    // Components that the text lacks are left alone.
    bool GetVector2(float (&out)[2], uint32 hash, const float (&fallback)[2]) const;
    bool GetVector3(float (&out)[3], uint32 hash, const float (&fallback)[3]) const;
    bool GetVector4(float (&out)[4], uint32 hash, const float (&fallback)[4]) const;
    /// A null fallback is the empty text.
    bool GetString(std::string& out, uint32 hash, const char* fallback) const;

    bool GetInt(int32& out, const char* section, const char* key, int32 fallback) const {
        return GetInt(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetInt64(int64& out, const char* section, const char* key, int64 fallback) const {
        return GetInt64(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetFloat(float& out, const char* section, const char* key, float fallback) const {
        return GetFloat(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetBool(bool& out, const char* section, const char* key, bool fallback) const {
        return GetBool(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetVector2(float (&out)[2], const char* section, const char* key, const float (&fallback)[2]) const {
        return GetVector2(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetVector3(float (&out)[3], const char* section, const char* key, const float (&fallback)[3]) const {
        return GetVector3(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetVector4(float (&out)[4], const char* section, const char* key, const float (&fallback)[4]) const {
        return GetVector4(out, ConfigKey(section, key).hash, fallback);
    }
    bool GetString(std::string& out, const char* section, const char* key, const char* fallback) const {
        return GetString(out, ConfigKey(section, key).hash, fallback);
    }

    /// GetString from the text values alone.
    bool FindText(std::string& out, uint32 hash, const char* defaultText) const;
    bool HasKey(const char* section, const char* key) const;

private:
    template <typename Value>
    using CompiledLookup = bool (CompiledConfig::*)(uint32 hash, Value& out) const;

    /// Null when there is none.
    const std::string* TextOf(uint32 hash) const;
    template <typename Value>
    bool Get(Value& out, uint32 hash, const Value& fallback, CompiledLookup<Value> lookup) const;
    template <typename Value>
    bool GetCompiled(Value& out, uint32 hash, const Value& fallback, CompiledLookup<Value> lookup) const;
    bool ConsultsCompiled() const { return mTextLoaded ? mCompiledFromDefaults : mCompiledLoaded; }

    std::unordered_map<uint32, std::string, IntegerHash> mTextValues;
    std::string mName;
    int32 mModificationTime = -1;
    bool mReloadRequested = false;
    bool mCompiledLoaded = false;
    bool mCompiledFromDefaults = false;
    bool mTextLoaded = false;
    std::string mTextPath;
    std::string mDefaultsPath;
};

} // namespace Zorv
