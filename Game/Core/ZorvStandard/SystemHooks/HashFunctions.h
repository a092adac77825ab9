#pragma once

#include "ZorvStandard/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// Stored files hold these hashes, so their values never change. "Signed" means that a byte above 0x7F
// enters sign-extended: 0xE9 as 0xFFFFFFE9.

namespace Zorv {

// h = h * 65599 + byte, from 0. Signed; folds ASCII, but never a separator. A null first text gives 0.

uint32 HashNoCase(const char* s);
/// Goes on from `state`, which is updated and returned.
uint32 HashNoCaseAppend(uint32& state, const char* s);
uint32 HashNoCaseAppend(uint32& state, std::string_view s);
uint32 HashNoCaseConcat(const char* a, const char* b);
uint32 HashNoCaseJoin(const char* a, char separator, const char* b);
uint32 HashNoCaseWithSuffix(const char* a, char separator);

inline constexpr uint32 kFNVOffsetBasis = 0x811C9DC5;

/// FNV-1. Signed; folds ASCII.
uint32 FNV1HashNoCase(const char* s);
/// FNV-1 steps on `state`, which is returned. Signed; folds by the locale. The text ends at its terminator
/// or after `n` bytes.
uint32 FNV1HashAppendNoCase(uint32& state, char c);
uint32 FNV1HashAppendNoCase(uint32& state, const char* s, uint_size n);
/// FNV-1 steps on `state`, which is returned. Signed.
uint32 FNV1HashAppendBytes(uint32& state, const void* data, int n);

/// FNV-1a, starting from `seed`. Unsigned.
uint32 FNV1aHash(const void* data, uint_size length, uint32 seed);
uint32 FNV1aHashString(const char* s, uint32 seed);

/// The PJW hash of ELF symbol tables. Unsigned.
uint32 ELFHash(const void* data, uint_size length);
/// Signed; folds ASCII.
uint32 ELFHashNoCase(const char* s);

/// The CRC-32 of IEEE 802.3 and zlib.
uint32 CRC32String(const char* s);

/// One step of the Park-Miller generator by Schrage's method, taking `value` as signed.
constexpr uint32 MinimalStandardStep(uint32 value) {
    const auto h = static_cast<int32>(value);
    const int32 t = static_cast<int32>(int64{16807} * (h % 127773) - int64{2836} * (h / 127773));
    return static_cast<uint32>(t < 0 ? t + 2147483647 : t);
}

/// Hasher for maps: signed FNV-1, then MinimalStandardStep.
struct StringHash {
    std::size_t operator()(const std::string& s) const;
};

/// Hasher for maps keyed by ids or by other hashes.
struct IntegerHash {
    constexpr std::size_t operator()(uint32 key) const noexcept {
        return MinimalStandardStep(key ^ 0xDEADBEEF);
    }
};

using StringHashMap = std::unordered_map<std::string, std::string, StringHash>;

} // namespace Zorv
