#pragma once

#include "ZorvStandard/ByteReader.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Zorv {

/// How a compiled cache stores a value. A tenth is a byte that stands for its value divided by ten.
enum class ConfigValueType {
    Int32,
    Float,
    Tenths,
    Int16,
    UInt8,
    Bit,
    Tenths3,
    Float3,
    Tenths2,
    Float2,
    Tenths4,
    Float4,
    Text,
    Int64,
    Count,
};

/// The typed values of a compiled cache (see Docs/Formats.md), by key hash.
///
/// A lookup returns whether the key is there in a type that it can use, and writes `out` only then, unless
/// its comment says otherwise.
class CompiledConfig {
public:
    /// Takes over the values of a cache. False, changing nothing, for another version, for fewer bytes than
    /// the cache promises and for a text that does not lie inside the pool.
    bool ParseCompiled(ByteReader reader);

    // The stored types of one kind.
    bool FindCompiledInteger(uint32 hash, int64& out) const;
    bool FindCompiledFloat(uint32 hash, float& out) const;
    bool FindCompiledBit(uint32 hash, bool& out) const;
    bool FindCompiledString(uint32 hash, std::string& out) const;
    bool FindCompiledVector2(uint32 hash, float (&out)[2]) const;
    bool FindCompiledVector3(uint32 hash, float (&out)[3]) const;
    bool FindCompiledVector4(uint32 hash, float (&out)[4]) const;

    // Any integer, float, bit or text. A float that is too large for an integer gives the nearest limit.
    bool FindCompiledFloatAny(uint32 hash, float& out) const;
    /// Of a 64-bit integer, the low half.
    bool FindCompiledInt(uint32 hash, int32& out) const;
    /// A text without a number counts as found and leaves `out` alone.
    bool FindCompiledInt64(uint32 hash, int64& out) const;

    /// A bit, or whether a text begins with "1".
    bool FindCompiledBool(uint32 hash, bool& out) const;

    // A vector, or a text with enough numbers. One with too few still writes those that it has.
    bool FindCompiledVector2Any(uint32 hash, float (&out)[2]) const;
    bool FindCompiledVector3Any(uint32 hash, float (&out)[3]) const;

    /// A value of any type as text, floats with six significant digits.
    bool RenderCompiledAsText(uint32 hash, std::string& out) const;

    /// `index` becomes the position of the first key not below `hash`. True when exactly one equals it.
    static bool FindCompiledIndex(uint32 hash, const std::vector<uint32>& keys, uint32& index);

private:
    struct Section {
        std::vector<uint32> keys;
        std::vector<uint8> values; ///< As they are stored.
    };

    static Section ReadCompiledSection(uint16 typeMask, ByteReader& reader, ConfigValueType type);

    template <typename Stored>
    std::optional<Stored> Find(ConfigValueType type, uint32 hash) const;
    /// Null when there is none.
    const char* FindPoolText(uint32 hash) const;
    template <std::size_t N>
    bool FindFloats(ConfigValueType floats, ConfigValueType tenths, uint32 hash, float* out) const;

    std::array<Section, static_cast<std::size_t>(ConfigValueType::Count)> mSections;
    std::string mPool;
};

} // namespace Zorv
