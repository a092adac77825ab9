/*
 * Reduces text and byte ranges to 32-bit hashes, one byte at a time, by small step functions whose
 * unsigned arithmetic wraps modulo 2^32. A function that takes a state reads it, runs its steps
 * and stores the result back, so a text hashed in pieces gives the same value as in one pass. The
 * others start from a constant or the caller's seed. Folding happens before the step, so the steps
 * themselves know nothing of letter case.
 */
#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <array>
#include <cctype>

namespace Zorv {
namespace {

constexpr uint32 kFNVPrime = 0x01000193;

// The detour through int8 fixes the sign extension, also on platforms where plain char is
// unsigned.
constexpr uint32 Signed(char c) {
    return static_cast<uint32>(static_cast<int8>(c));
}

constexpr uint32 Step65599(uint32 hash, char c) {
    return hash * 65599 + Signed(c);
}

constexpr uint32 StepFNV1(uint32 hash, char c) {
    return hash * kFNVPrime ^ Signed(c);
}

// Folds the top four bits into bits 4 to 7 and clears them, so a result stays below 2^28 and the
// next shift loses nothing. From 0x0ABCDEF1 and 0x61 the sum is 0xABCDEF71, the top is 0xA0000000,
// and the result is 0x0BCDEFD1.
constexpr uint32 StepELF(uint32 hash, uint32 value) {
    hash = (hash << 4) + value;
    const uint32 top = hash & 0xF0000000;
    return (hash ^ top >> 24) & ~top;
}

std::string_view BytesOf(const void* data, std::size_t length) {
    return {static_cast<const char*>(data), length};
}

// Entry i is what eight single-bit steps, low bit first, make of i. For 0x80, seven plain shifts
// leave 1, and the eighth gives 0xEDB88320.
constexpr std::array<uint32, 256> kCRC32Table = [] {
    std::array<uint32, 256> table{};
    for (uint32 i = 0; i < table.size(); ++i) {
        uint32 crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
        table[i] = crc;
    }
    return table;
}();

} // namespace

uint32 HashNoCase(const char* s) {
    uint32 state = 0;
    return HashNoCaseAppend(state, s);
}

uint32 HashNoCaseAppend(uint32& state, const char* s) {
    return HashNoCaseAppend(state, std::string_view(OrEmpty(s)));
}

// Goes by the length of the view, so a zero byte inside it is hashed too.
uint32 HashNoCaseAppend(uint32& state, std::string_view s) {
    uint32 hash = state;
    for (const char c : s)
        hash = Step65599(hash, AsciiToLower(c));
    return state = hash;
}

uint32 HashNoCaseConcat(const char* a, const char* b) {
    uint32 state = HashNoCase(a);
    return a ? HashNoCaseAppend(state, b) : 0;
}

// Gives the hash of the joined text without building it: the state after `a` and the separator
// simply runs on through `b`.
uint32 HashNoCaseJoin(const char* a, char separator, const char* b) {
    uint32 state = HashNoCaseWithSuffix(a, separator);
    return a ? HashNoCaseAppend(state, b) : 0;
}

uint32 HashNoCaseWithSuffix(const char* a, char separator) {
    return a ? Step65599(HashNoCase(a), separator) : 0;
}

uint32 FNV1HashNoCase(const char* s) {
    uint32 hash = kFNVOffsetBasis;
    for (const char c : std::string_view(OrEmpty(s)))
        hash = StepFNV1(hash, AsciiToLower(c));
    return hash;
}

// std::tolower is undefined for negative values other than EOF, hence the cast to uint8. The cast
// back to char lets the step sign-extend the byte.
uint32 FNV1HashAppendNoCase(uint32& state, char c) {
    return state = StepFNV1(state, static_cast<char>(std::tolower(static_cast<uint8>(c))));
}

uint32 FNV1HashAppendNoCase(uint32& state, const char* s, uint_size n) {
    // The count is tested before the byte is read, so a text without a terminator is not read past
    // `n`.
    for (uint_size i = 0; i < n && s[i]; ++i)
        FNV1HashAppendNoCase(state, s[i]);
    return state;
}

uint32 FNV1HashAppendBytes(uint32& state, const void* data, int n) {
    // A negative count becomes 0 here; converted directly, it would turn into a huge length.
    for (const char c : BytesOf(data, n > 0 ? static_cast<std::size_t>(n) : 0))
        state = StepFNV1(state, c);
    return state;
}

// Mixes the byte in before multiplying, the reverse of StepFNV1. An earlier result passed as
// `seed` continues that hash.
uint32 FNV1aHash(const void* data, uint_size length, uint32 seed) {
    uint32 hash = seed;
    for (const char c : BytesOf(data, length))
        hash = (hash ^ static_cast<uint8>(c)) * kFNVPrime;
    return hash;
}

uint32 FNV1aHashString(const char* s, uint32 seed) {
    return FNV1aHash(s, std_strlen(OrEmpty(s)), seed);
}

uint32 ELFHash(const void* data, uint_size length) {
    uint32 hash = 0;
    for (const char c : BytesOf(data, length))
        hash = StepELF(hash, static_cast<uint8>(c));
    return hash;
}

uint32 ELFHashNoCase(const char* s) {
    uint32 hash = 0;
    for (const char c : std::string_view(OrEmpty(s)))
        hash = StepELF(hash, Signed(AsciiToLower(c)));
    return hash;
}

// Starts from all ones and inverts at the end, so an empty text gives 0.
uint32 CRC32String(const char* s) {
    uint32 crc = ~0u;
    for (const char c : std::string_view(OrEmpty(s)))
        crc = crc >> 8 ^ kCRC32Table[static_cast<uint8>(crc ^ static_cast<uint8>(c))];
    return ~crc;
}

// Keeps letter case, as the equality of std::string does, and hashes embedded zero bytes too.
std::size_t StringHash::operator()(const std::string& s) const {
    uint32 hash = kFNVOffsetBasis;
    for (const char c : s)
        hash = StepFNV1(hash, c);
    return MinimalStandardStep(hash);
}

} // namespace Zorv
