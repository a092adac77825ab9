#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include "ZorvPlatform/CLibrary.h"
#include "ZorvStandard/SystemHooks/Assert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

#include <strings.h>

namespace Zorv {
namespace {

constexpr int kDottedParts = 4;

bool IsRadix(int radix) {
    return radix >= 2 && radix <= 36;
}

template <typename Integer>
char* WriteInteger(Integer value, char* buffer, int radix) {
    char digits[sizeof(Integer) * CHAR_BIT + 1];
    char* end = IsRadix(radix) ? std::to_chars(digits, std::end(digits), value, radix).ptr : digits;
    *std::copy(digits, end, buffer) = '\0';
    return buffer;
}

int MapBytes(char* str, uint_size count, int (*map)(int)) {
    if (!str || count == 0)
        return 1;
    std::transform(str, str + count, str, [map](uint8 byte) { return static_cast<char>(map(byte)); });
    return 0;
}

bool SameIgnoringCase(char a, char b) {
    return std::tolower(static_cast<uint8>(a)) == std::tolower(static_cast<uint8>(b));
}

template <typename Packed>
constexpr int kPartBits = sizeof(Packed) * CHAR_BIT / kDottedParts;

template <typename Packed>
bool ParseDotted(const char* text, Packed& out) {
    out = 0;
    long long parts[kDottedParts] = {};
    if (!text || std::strchr(text, ' ') ||
        std::sscanf(text, "%lld.%lld.%lld.%lld", &parts[0], &parts[1], &parts[2], &parts[3]) != kDottedParts)
        return false;
    Packed packed = 0;
    for (const long long part : parts) {
        if (part < 0 || part >> kPartBits<Packed> != 0)
            return false;
        packed = packed << kPartBits<Packed> | static_cast<Packed>(part);
    }
    out = packed;
    return true;
}

template <typename Packed>
std::string FormatDotted(Packed packed) {
    const auto part = [packed](int index) {
        return static_cast<unsigned>(packed >> index * kPartBits<Packed>) & ((1u << kPartBits<Packed>)-1);
    };
    return StringPrintf("%u.%u.%u.%u", part(3), part(2), part(1), part(0));
}

} // namespace

char* std_strncpy(char* pDest, uint_size num, const char* pSrc, uint_size count) {
    ZORV_ASSERT(pDest);
    ZORV_ASSERT(pSrc);
    ZORV_ASSERT(count != TRUNCATE ? count < num : true, "String operation causes truncation.");
    if (num > 0) {
        const uint_size length = std_strnlen(pSrc, std::min(count, num - 1));
        std::memmove(pDest, pSrc, length);
        pDest[length] = '\0';
    }
    return pDest;
}

char* std_strncat(char* pDest, uint_size num, const char* pSrc, uint_size count) {
    ZORV_ASSERT(pDest);
    ZORV_ASSERT(pSrc);
    const uint_size DestLength = std_strnlen(pDest, num);
    ZORV_ASSERT(num > DestLength, "Trying to std_strncat to a non-null-terminated string");
    std_strncpy(pDest + DestLength, num - DestLength, pSrc, count);
    return pDest;
}

char* std_strncpy_utf8(char* dest, uint_size num, const char* src, uint_size count) {
    if (std_strnlen(src, count) >= num && num > 0) {
        count = num - 1;
        while (count > 0 && (src[count] & 0xC0) == 0x80)
            --count;
    }
    return std_strncpy(dest, num, src, count);
}

char* std_strlcpy(char* dest, uint_size size, const char* src) {
    return size > 0 ? std_strncpy(dest, size, src, std_strnlen(src, size - 1)) : dest;
}

char* std_strlcat(char* dest, uint_size size, const char* src) {
    const uint_size length = std_strnlen(dest, size);
    std_strlcpy(dest + length, size - length, src);
    return dest;
}

bool CopyWhole(char* dest, uint_size size, std::string_view src) {
    if (!dest || size == 0)
        return false;
    const bool fits = src.size() < size;
    const std::size_t length = fits ? src.size() : 0;
    std::char_traits<char>::move(dest, src.data(), length);
    dest[length] = '\0';
    return fits;
}

uint_size std_strnlen(const char* pStr, uint_size max) {
    ZORV_ASSERT(pStr);
    return static_cast<uint_size>(strnlen(pStr, max));
}

int std_snprintf(char* buffer, uint_size size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std_vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

int std_vsnprintf(char* buffer, uint_size size, const char* format, va_list args) {
    const int length = std::vsnprintf(buffer, size, format, args);
    return length < static_cast<int>(size) ? length : -1;
}

int std_sprintf(char* dest, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vsprintf(dest, format, args);
    va_end(args);
    return result;
}

int std_vscprintf(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char scratch;
    const int length = std::vsnprintf(&scratch, 1, format, copy);
    va_end(copy);
    return length;
}

int std_vsprintf(std::string& out, const char* format, va_list args) {
    // Printed beside `out`, which may be one of the arguments.
    std::string text(static_cast<std::size_t>(std::max(std_vscprintf(format, args), 0)), '\0');
    const int length = std_vsnprintf(text.data(), static_cast<uint_size>(text.size() + 1), format, args);
    out = std::move(text);
    return length;
}

std::string StringPrintf(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    std_vsprintf(text, format, args);
    va_end(args);
    return text;
}

int std_sscanf(const char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vsscanf(text, format, args);
    va_end(args);
    return result;
}

char* std_strtok(char* str, const char* delimiters, char** context) {
    return strtok_r(str, delimiters, context);
}

void DebugPrintf(const char*, ...) {}

char* std_itoa(int value, char* buffer, int radix) {
    return WriteInteger(value, buffer, radix);
}

char* std_ultoa(uint32 value, char* buffer, int radix) {
    return WriteInteger(value, buffer, radix);
}

int std_ultoa_s(uint32 value, char* buffer, uint_size, int radix) {
    WriteInteger(value, buffer, radix);
    return IsRadix(radix) ? 0 : -1;
}

char* std_i64toa(int64 value, char* buffer, int radix) {
    if (radix == 16)
        return WriteInteger(static_cast<uint64>(value), buffer, radix);
    return radix == 10 ? WriteInteger(value, buffer, radix) : buffer;
}

int std_atoi(const char* text) {
    return static_cast<int>(std::clamp<long>(std_atol(text), INT_MIN, INT_MAX));
}

int std_strcasecmp(const char* a, const char* b) {
    return a && b ? strcasecmp(a, b) : a != b;
}

int std_strncasecmp(const char* a, const char* b, uint_size count) {
    return a && b ? strncasecmp(a, b, count) : a != b;
}

int std_stricmp(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const auto left = static_cast<int8>(AsciiToLower(*a));
        const auto right = static_cast<int8>(AsciiToLower(*b));
        if (left != right)
            return left < right ? -1 : 1;
    }
    return (*a != '\0') - (*b != '\0');
}

int std_strlwr(char* str, uint_size count) {
    return MapBytes(str, count, tolower);
}

int std_strupr(char* str, uint_size count) {
    return MapBytes(str, count, toupper);
}

const char* std_strcasestr(const char* str, const char* needle) {
    return strcasestr(str, needle);
}

const char* std_strrstr(const char* str, const char* needle) {
    if (!str || !needle)
        return nullptr;
    const std::size_t position = std::string_view(str).rfind(needle);
    return position == std::string_view::npos ? nullptr : str + position;
}

char* std_strrstr(char* str, const char* needle) {
    return const_cast<char*>(std_strrstr(static_cast<const char*>(str), needle));
}

bool EndsWith(const char* str, const char* suffix) {
    return str && suffix && std::string_view(str).ends_with(suffix);
}

char* ReplaceChar(char* str, char from, char to) {
    std::replace(str, str + std::strlen(str), from, to);
    return str;
}

bool WildcardMatch(const char* text, const char* pattern) {
    if (!text || !pattern)
        return false;

    // Only the latest star is ever retried: whatever an earlier one could swallow, this one can too.
    const char* afterStar = nullptr;
    const char* retryText = nullptr;
    while (*text) {
        if (*pattern == '*') {
            afterStar = ++pattern;
            retryText = text;
        } else if (*pattern == '?' || SameIgnoringCase(*pattern, *text)) {
            ++pattern;
            ++text;
        } else if (afterStar) {
            pattern = afterStar;
            text = ++retryText;
        } else {
            return false;
        }
    }
    return pattern[std::strspn(pattern, "*")] == '\0';
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find_first_of(delimiters, start)) != std::string::npos; start = end + 1)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

bool ParseIPv4(const char* text, uint32& out) {
    return ParseDotted(text, out);
}

bool ParseVersion64(const char* text, uint64& out) {
    return ParseDotted(text, out);
}

std::string FormatIPv4(uint32 address) {
    return FormatDotted(address);
}

void FormatIPv4(uint32 address, std::string& out) {
    out = FormatDotted(address);
}

std::string FormatVersion64(uint64 version) {
    return FormatDotted(version);
}

void FormatVersion64(uint64 version, std::string& out) {
    out = FormatDotted(version);
}

int std_strerror(char* buffer, uint_size size, int errnum) {
    return Platform::DescribeError(errnum, buffer, size);
}

int std_strerror_r(int errnum, char* buffer, uint_size size) {
    return std_strerror(buffer, size, errnum);
}

char* GetErrorText(int errnum, char* buffer, uint_size size) {
    if (std_strerror(buffer, size, errnum) != 0)
        std_strlcpy(buffer, size, "Failed to get error text");
    return buffer;
}

char* GetLastErrorText(char* buffer, uint_size size) {
    return GetErrorText(errno, buffer, size);
}

} // namespace Zorv
