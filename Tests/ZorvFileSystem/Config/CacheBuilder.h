/*
 * Assembles a compiled config cache in memory for tests to write to disk and load. Values are
 * collected by type and key hash, and texts go into one pool that their entries point into. Build
 * emits the version byte, pool size and type mask, then for each used type its count, all hashes
 * and all values, and the pool last.
 */
#pragma once

#include "Support/Bytes.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <string>

namespace Zorv::Testing {

/// Writes a compiled config cache, sharing nothing with the reader. All keys are in the section "S".
class CacheBuilder {
public:
    /// The values' bytes, one after the other. A bit is given as a bool.
    template <typename... Values>
    CacheBuilder& Add(int type, const std::string& key, Values... values) {
        // Adding a key again under the same type replaces its value, and the maps keep types and
        // hashes in ascending order.
        mSections[type][Hash("S*" + key)] = Pack(values...);
        return *this;
    }

    CacheBuilder& AddText(const std::string& key, const std::string& text) {
        // The offset must be taken before the text is appended.
        Add(12, key, static_cast<std::uint16_t>(mPool.size()));
        mPool += text + '\0';
        return *this;
    }

    std::string Build() const {
        std::uint16_t mask = 0;
        std::string body;
        for (const auto& [type, entries] : mSections) {
            mask |= 1 << type;
            body += Pack(static_cast<std::uint16_t>(entries.size()));
            std::string values;
            for (const auto& [hash, value] : entries) {
                body += Pack(hash);
                values += value;
            }
            body += type == 5 ? PackBits(values) : values;
        }
        return '\2' + Pack(static_cast<std::uint16_t>(mPool.size()), mask) + body + mPool;
    }

private:
    static std::uint32_t Hash(const std::string& name) {
        std::uint32_t hash = 0;
        for (const char c : name)
            hash = hash * 65599 + static_cast<std::uint32_t>(std::tolower(c));
        return hash;
    }

    static std::string PackBits(const std::string& bits) {
        // Rounds up to whole bytes, lowest bit first: 17 bits take 3 bytes, and bit 9 becomes bit
        // 1 of byte 1.
        std::string bytes((bits.size() + 7) / 8, '\0');
        for (std::size_t i = 0; i < bits.size(); ++i)
            bytes[i / 8] = static_cast<char>(bytes[i / 8] | bits[i] << i % 8);
        return bytes;
    }

    std::map<int, std::map<std::uint32_t, std::string>> mSections;
    std::string mPool;
};

} // namespace Zorv::Testing
