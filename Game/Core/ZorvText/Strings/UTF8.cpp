/*
 * Decodes UTF-8 leniently or strictly on top of one shared decoder. The strict form checks the
 * bytes first, lets the lenient one compute the value, and then checks that value.
 */
#include "ZorvText/Strings/UTF8.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <bit>

namespace Zorv {
namespace {

constexpr int kMaxSequence = 4;

/// The length of the sequence that `lead` starts, or 0 when it starts none.
int SequenceLength(char lead) {
    // The leading one bits give the length: none for ASCII, two to four for a longer sequence. A
    // single one marks a following byte, which starts nothing.
    const int ones = std::countl_one(static_cast<uint8>(lead));
    if (ones == 0)
        return 1;
    return ones >= 2 && ones <= kMaxSequence ? ones : 0;
}

} // namespace

uint32 DecodeUTF8(const char** cursor) {
    return DecodeUTF8(cursor, *cursor + std::max<uint_size>(std_strnlen(*cursor, kMaxSequence), 1));
}

uint32 DecodeUTF8(const char** cursor, const char* end) {
    // Moving on before any check guarantees progress, even when only the lead is used.
    const char* const start = (*cursor)++;
    const auto lead = static_cast<uint8>(*start);
    const int length = SequenceLength(*start);
    if (length <= 1 || end - start < length || std::count(start, start + length, '\0') > 0)
        return lead;
    // The shift binds first. For E2 82 AC the mask is 0x0F, leaving 2; the next bytes make it 0x82
    // and then 0x20AC.
    uint32 codePoint = lead & 0x7F >> length;
    while (*cursor < start + length)
        codePoint = codePoint << 6 | (*(*cursor)++ & 0x3F);
    return codePoint;
}

UTF8Result DecodeUTF8Strict(const char** cursor, const char* end, uint32* codePoint) {
    // Works on a copy, so that a failure leaves the caller's cursor in place.
    const char* next = *cursor;
    if (next >= end)
        return kUTF8Incomplete;
    const int length = SequenceLength(*next);
    if (length == 0)
        return kUTF8BadLead;
    for (int i = 1; i < length; ++i) {
        if (next + i == end)
            return kUTF8Incomplete;
        if ((next[i] & 0xC0) != 0x80)
            return kUTF8BadContinuation;
    }

    constexpr uint32 kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const uint32 value = DecodeUTF8(&next, end);
    // C0 AF decodes to 0x2F, which fits in one byte, so it is refused as overlong.
    if (value < kSmallestOfLength[length])
        return kUTF8Overlong;
    if (IsSurrogate(value) || value > kMaxCodePoint)
        return kUTF8BadCodePoint;
    if (codePoint)
        *codePoint = value;
    *cursor = next;
    return kUTF8Valid;
}

bool IsValidUTF8(const char* text) {
    for (const char* const end = text + std::strlen(text); text < end;) {
        if (DecodeUTF8Strict(&text, end, nullptr) != kUTF8Valid)
            return false;
    }
    return true;
}

} // namespace Zorv
