#pragma once

#include "ZorvStandard/SystemHooks/HashFunctions.h"

namespace Zorv {

/// The address of a config value: a hash of section, "*" and key that ignores ASCII case. Two names with the
/// same hash are the same key. Make one ahead to save the hashing. The texts are not copied.
struct ConfigKey {
    static constexpr char kSeparator = '*';

    ConfigKey(const char* section, const char* key)
        : section(section), key(key), hash(HashNoCaseJoin(section, kSeparator, key)) {}
    /// A section alone, whose hash serves the next form.
    explicit ConfigKey(const char* section)
        : section(section), key(nullptr), hash(HashNoCaseWithSuffix(section, kSeparator)) {}
    ConfigKey(uint32 sectionHash, const char* section, const char* key)
        : section(section), key(key), hash(HashNoCaseAppend(sectionHash, key)) {}

    const char* section;
    const char* key;
    uint32 hash;
};

} // namespace Zorv
