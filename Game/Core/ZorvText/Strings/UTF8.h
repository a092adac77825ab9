#pragma once

#include "ZorvStandard/Types.h"

// Single code points to and from UTF-8 and UTF-16.

namespace Zorv {

inline constexpr uint32 kMaxCodePoint = 0x10FFFF;
inline constexpr uint32 kMaxUTF16Unit = 0xFFFF;

constexpr bool IsSurrogate(uint32 value) {
    return value >= 0xD800 && value <= 0xDFFF;
}
constexpr bool IsLeadSurrogate(uint32 value) {
    return value >= 0xD800 && value <= 0xDBFF;
}

enum UTF8Result : int {
    kUTF8Valid = 0,
    kUTF8Incomplete = 1, ///< The input ends before or inside the sequence.
    kUTF8BadLead = 2,
    kUTF8BadContinuation = 3,
    kUTF8Overlong = 4,
    kUTF8BadCodePoint = 5, ///< A surrogate, or above U+10FFFF.
};

/// Decodes one code point and advances, never failing: only the low six bits of a following byte count, and
/// a byte that starts no sequence, or starts one that the terminator cuts short, stands for its own value.
uint32 DecodeUTF8(const char** cursor);
/// The same for a text that stops at `end`, which lies after the cursor.
uint32 DecodeUTF8(const char** cursor, const char* end);

/// Advances and stores the code point (`codePoint` may be null) only when the sequence is valid.
UTF8Result DecodeUTF8Strict(const char** cursor, const char* end, uint32* codePoint);

bool IsValidUTF8(const char* text);

/// Passes the one to four bytes of a code point to `put`. Nothing is refused.
template <typename Sink>
void EncodeUTF8(uint32 codePoint, Sink&& put) {
    if (codePoint < 0x80)
        return put(static_cast<char>(codePoint));
    const int following = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    put(static_cast<char>(0xFF80 >> following | codePoint >> 6 * following));
    for (int i = following - 1; i >= 0; --i)
        put(static_cast<char>(0x80 | (codePoint >> 6 * i & 0x3F)));
}

/// Passes a code point to `put` as one unit or as a surrogate pair.
template <typename Sink>
void EncodeUTF16(uint32 codePoint, Sink&& put) {
    if (codePoint <= kMaxUTF16Unit)
        return put(codePoint);
    put(0xD7C0 + (codePoint >> 10));
    put(0xDC00 | (codePoint & 0x3FF));
}

} // namespace Zorv
