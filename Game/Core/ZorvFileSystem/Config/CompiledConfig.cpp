/*
 * Reads a binary cache of config values and answers lookups by key hash. ParseCompiled splits the
 * cache into one section per type, each with its keys and packed values, and a pool of texts. Find
 * searches the keys of one section and reads the value at the same index; the other lookups are
 * built on it. Those that accept several kinds try them in a fixed order, with their own kind
 * first.
 */
#include "ZorvFileSystem/Config/CompiledConfig.h"

#include "ZorvStandard/Numeric.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>

namespace Zorv {
namespace {

using Type = ConfigValueType;

constexpr uint8 kVersion = 2;

/// By type.
constexpr std::size_t kBitsPerValue[] = {32, 32, 8, 16, 8, 1, 24, 96, 16, 64, 32, 128, 16, 64};

constexpr std::size_t IndexOf(Type type) {
    return static_cast<std::size_t>(type);
}

static_assert(std::size(kBitsPerValue) == IndexOf(Type::Count));

// Leaves `out` alone when there is no value, so calls can be chained with || and the first hit
// both writes and ends the chain. The assignment also widens, as from int16 to int64.
template <typename Value, typename Out>
bool Deliver(const std::optional<Value>& value, Out& out) {
    if (value)
        out = *value;
    return value.has_value();
}

std::string FormatFloats(std::span<const float> values) {
    constexpr int kDigits = 6;
    std::string text;
    for (const float value : values) {
        // Enough for six digits with sign, point and exponent, as in -1.23457e-38, which takes 12.
        // to_chars writes no terminator, hence the append up to its end pointer.
        char digits[16];
        if (!text.empty())
            text += ' ';
        text.append(digits,
                    std::to_chars(digits, std::end(digits), value, std::chars_format::general, kDigits).ptr);
    }
    return text;
}

} // namespace

bool CompiledConfig::ParseCompiled(ByteReader reader) {
    if (reader.Read<uint8>() != kVersion)
        return false;
    const auto poolSize = reader.Read<uint16>();
    const auto typeMask = reader.Read<uint16>();

    // Everything is read into a separate object, so that a failure halfway leaves the present
    // values as they were.
    CompiledConfig parsed;
    for (std::size_t type = 0; type < parsed.mSections.size(); ++type)
        parsed.mSections[type] = ReadCompiledSection(typeMask, reader, static_cast<Type>(type));
    parsed.mPool = reader.ReadText(poolSize);
    if (!reader.Ok())
        return false;

    // FindPoolText hands out plain pointers without a check of its own, so each offset must have a
    // terminator at or after it. If the last one is at position 2, offsets 0 to 2 pass and 3
    // fails. Without any terminator, a single text is enough to reject the cache.
    const std::size_t lastTerminator = parsed.mPool.rfind('\0');
    for (ByteReader offsets(parsed.mSections[IndexOf(Type::Text)].values); offsets.Remaining() > 0;) {
        if (lastTerminator == std::string::npos || offsets.Read<uint16>() > lastTerminator)
            return false;
    }
    *this = std::move(parsed);
    return true;
}

CompiledConfig::Section CompiledConfig::ReadCompiledSection(uint16 typeMask, ByteReader& reader, Type type) {
    Section section;
    // Bit n of the mask stands for type n: 0x1001 announces Int32 (0) and Text (12). An absent
    // section takes no bytes, not even a key count, so nothing may be read for it.
    if ((typeMask >> IndexOf(type) & 1) == 0)
        return section;
    section.keys.resize(reader.Read<uint16>());
    for (uint32& key : section.keys)
        key = reader.Read<uint32>();
    // Rounds up to whole bytes, which matters for bits alone: ten of them take (10 + 7) / 8 = 2
    // bytes.
    const auto values = reader.ReadBytes((section.keys.size() * kBitsPerValue[IndexOf(type)] + 7) / 8);
    section.values.assign(values.begin(), values.end());
    return section;
}

bool CompiledConfig::FindCompiledIndex(uint32 hash, const std::vector<uint32>& keys, uint32& index) {
    // The binary search needs the keys in ascending order. A hash that occurs twice is ambiguous
    // and counts as not found: in {3, 7, 7, 9}, 9 gives index 3 and true, while 7 gives index 1
    // and false.
    const auto [first, last] = std::equal_range(keys.begin(), keys.end(), hash);
    index = static_cast<uint32>(first - keys.begin());
    return last - first == 1;
}

// `Stored` must have the size that kBitsPerValue gives for the type, since the position of a value
// is worked out from it; bits are the exception.
template <typename Stored>
std::optional<Stored> CompiledConfig::Find(Type type, uint32 hash) const {
    const Section& section = mSections[IndexOf(type)];
    uint32 index = 0;
    if (!FindCompiledIndex(hash, section.keys, index))
        return std::nullopt;
    if constexpr (std::is_same_v<Stored, bool>) {
        // Bits are packed from the lowest up, so index 10 is bit 2 of byte 1.
        return (section.values[index / 8] >> index % 8 & 1) != 0;
    } else {
        ByteReader values(section.values);
        values.Seek(index * sizeof(Stored));
        return values.Read<Stored>();
    }
}

const char* CompiledConfig::FindPoolText(uint32 hash) const {
    // The pointer leads into mPool and is good only until the next successful ParseCompiled.
    const std::optional<uint16> offset = Find<uint16>(Type::Text, hash);
    return offset ? &mPool[*offset] : nullptr;
}

template <std::size_t N>
bool CompiledConfig::FindFloats(Type floats, Type tenths, uint32 hash, float* out) const {
    // Full floats win over tenths when a key is in both sections. A tenth reaches from 0 to 25.5
    // in steps of 0.1, so a byte of 25 gives 2.5.
    if (const auto values = Find<std::array<float, N>>(floats, hash))
        std::ranges::copy(*values, out);
    else if (const auto bytes = Find<std::array<uint8, N>>(tenths, hash))
        std::ranges::transform(*bytes, out, [](uint8 byte) { return static_cast<float>(byte) / 10.0f; });
    else
        return false;
    return true;
}

bool CompiledConfig::FindCompiledInteger(uint32 hash, int64& out) const {
    // Goes from the widest type to the narrowest, and the first section that has the key decides.
    return Deliver(Find<int64>(Type::Int64, hash), out) || Deliver(Find<int32>(Type::Int32, hash), out) ||
           Deliver(Find<int16>(Type::Int16, hash), out) || Deliver(Find<uint8>(Type::UInt8, hash), out);
}

bool CompiledConfig::FindCompiledFloat(uint32 hash, float& out) const {
    return FindFloats<1>(Type::Float, Type::Tenths, hash, &out);
}

bool CompiledConfig::FindCompiledBit(uint32 hash, bool& out) const {
    return Deliver(Find<bool>(Type::Bit, hash), out);
}

bool CompiledConfig::FindCompiledString(uint32 hash, std::string& out) const {
    const char* text = FindPoolText(hash);
    if (text)
        out = text;
    return text;
}

bool CompiledConfig::FindCompiledVector2(uint32 hash, float (&out)[2]) const {
    return FindFloats<2>(Type::Float2, Type::Tenths2, hash, out);
}

bool CompiledConfig::FindCompiledVector3(uint32 hash, float (&out)[3]) const {
    return FindFloats<3>(Type::Float3, Type::Tenths3, hash, out);
}

bool CompiledConfig::FindCompiledVector4(uint32 hash, float (&out)[4]) const {
    return FindFloats<4>(Type::Float4, Type::Tenths4, hash, out);
}

bool CompiledConfig::FindCompiledFloatAny(uint32 hash, float& out) const {
    if (FindCompiledFloat(hash, out))
        return true;
    if (int64 integer = 0; FindCompiledInteger(hash, integer))
        out = static_cast<float>(integer);
    else if (bool bit = false; FindCompiledBit(hash, bit))
        out = bit;
    else if (const char* text = FindPoolText(hash))
        out = static_cast<float>(std_atof(text));
    else
        return false;
    return true;
}

bool CompiledConfig::FindCompiledInt(uint32 hash, int32& out) const {
    // Integers come before floats here, the reverse of FindCompiledFloatAny, so a key stored as
    // both gives each caller its own kind. A stored 4294967301 is 2^32 + 5 and comes out as 5.
    if (int64 integer = 0; FindCompiledInteger(hash, integer))
        out = static_cast<int32>(integer);
    else if (float real = 0; FindCompiledFloat(hash, real))
        out = SaturatingCast<int32>(real);
    else if (bool bit = false; FindCompiledBit(hash, bit))
        out = bit;
    else if (const char* text = FindPoolText(hash))
        out = std_atoi(text);
    else
        return false;
    return true;
}

bool CompiledConfig::FindCompiledInt64(uint32 hash, int64& out) const {
    if (FindCompiledInteger(hash, out))
        return true;
    if (float real = 0; FindCompiledFloat(hash, real))
        out = SaturatingCast<int64>(real);
    else if (bool bit = false; FindCompiledBit(hash, bit))
        out = bit;
    else if (const char* text = FindPoolText(hash))
        std_sscanf(text, "%" SCNd64, &out);
    else
        return false;
    return true;
}

bool CompiledConfig::FindCompiledBool(uint32 hash, bool& out) const {
    if (FindCompiledBit(hash, out))
        return true;
    const char* text = FindPoolText(hash);
    // Only the first character counts: "10" is true, while "true" and "01" are false.
    if (text)
        out = text[0] == '1';
    return text;
}

bool CompiledConfig::FindCompiledVector2Any(uint32 hash, float (&out)[2]) const {
    // The count of converted numbers decides: "1.5 2" gives two and is found, "1.5" gives one and
    // is not.
    return FindCompiledVector2(hash, out) ||
           std_sscanf(OrEmpty(FindPoolText(hash)), "%f %f", &out[0], &out[1]) == 2;
}

bool CompiledConfig::FindCompiledVector3Any(uint32 hash, float (&out)[3]) const {
    return FindCompiledVector3(hash, out) ||
           std_sscanf(OrEmpty(FindPoolText(hash)), "%f %f %f", &out[0], &out[1], &out[2]) == 3;
}

bool CompiledConfig::RenderCompiledAsText(uint32 hash, std::string& out) const {
    if (FindCompiledString(hash, out))
        return true;
    // Scalars come before vectors, and tenths arrive here already divided: a byte of 7 becomes
    // "0.7", and the floats 1 and 0.5 become "1 0.5".
    if (int64 integer = 0; FindCompiledInteger(hash, integer))
        out = std::to_string(integer);
    else if (float real = 0; FindCompiledFloat(hash, real))
        out = FormatFloats({&real, 1});
    else if (bool bit = false; FindCompiledBit(hash, bit))
        out = std::to_string(bit ? 1 : 0);
    else if (float two[2] = {}; FindCompiledVector2(hash, two))
        out = FormatFloats(two);
    else if (float three[3] = {}; FindCompiledVector3(hash, three))
        out = FormatFloats(three);
    else if (float four[4] = {}; FindCompiledVector4(hash, four))
        out = FormatFloats(four);
    else
        return false;
    return true;
}

} // namespace Zorv
