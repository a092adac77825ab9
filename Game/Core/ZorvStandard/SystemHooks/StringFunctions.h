#pragma once

#include "ZorvPlatform/Ascii.h"
#include "ZorvStandard/Types.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A `std_` function without a comment behaves as the C function of the same stem. A destination's size
// comes before the source and counts the terminator. All functions are reentrant.

namespace Zorv {

/// A text that may be null, as one that is not.
constexpr const char* OrEmpty(const char* text) {
    return text ? text : "";
}

using Platform::AsciiToLower;

// Copying. The bounded forms assert their pointers.

/// Copies at most `count` bytes of `pSrc` and always terminates `pDest`.
/// With TRUNCATE, copies what fits; any other count must be below `num`.
char* std_strncpy(char* pDest, uint_size num, const char* pSrc, uint_size count);
/// std_strncpy to the end of `pDest`, which must be terminated within `num` bytes.
char* std_strncat(char* pDest, uint_size num, const char* pSrc, uint_size count);
/// std_strncpy that, when the text does not fit, cuts it between two UTF-8 sequences.
char* std_strncpy_utf8(char* dest, uint_size num, const char* src, uint_size count);
/// Copies what fits and terminates, unless `size` is 0. Returns `dest`.
char* std_strlcpy(char* dest, uint_size size, const char* src);
/// Appends what fits; leaves an unterminated `dest` alone. Returns `dest`.
char* std_strlcat(char* dest, uint_size size, const char* src);
/// Copies all of `src` or, when it does not fit, leaves `dest` empty and returns false: for paths and
/// names, which must never be cut into another one.
bool CopyWhole(char* dest, uint_size size, std::string_view src);

inline char* std_strcpy(char* dest, const char* src) {
    return std::strcpy(dest, src);
}
inline char* std_strcat(char* dest, const char* src) {
    return std::strcat(dest, src);
}
inline uint_size std_strlen(const char* str) {
    return static_cast<uint_size>(std::strlen(str));
}
uint_size std_strnlen(const char* pStr, uint_size max);

// Formatting and scanning.

/// The length of the text, or -1 when it did not fit; the buffer then holds its terminated beginning.
ZORV_PRINTF(3, 4) int std_snprintf(char* buffer, uint_size size, const char* format, ...);
ZORV_PRINTF(3, 0) int std_vsnprintf(char* buffer, uint_size size, const char* format, va_list args);
ZORV_PRINTF(2, 3) int std_sprintf(char* dest, const char* format, ...);
/// The length that the text would have. `args` stays usable.
ZORV_PRINTF(1, 0) int std_vscprintf(const char* format, va_list args);
/// Replaces `out` with the whole text and returns its length, or -1.
ZORV_PRINTF(2, 0) int std_vsprintf(std::string& out, const char* format, va_list args);
/// The whole text as a new string.
ZORV_PRINTF(1, 2) std::string StringPrintf(const char* format, ...);
[[gnu::format(scanf, 2, 3)]] int std_sscanf(const char* text, const char* format, ...);
/// `strtok_r`.
char* std_strtok(char* str, const char* delimiters, char** context);
/// Output for an attached debugger. This platform has no such channel, so the text goes nowhere.
ZORV_PRINTF(1, 2) void DebugPrintf(const char* format, ...);

// Numbers.

/// Lower-case digits, with '-' before a negative value in every radix. A radix outside 2 to 36 gives the
/// empty text. The buffer needs room for the result: at most 34 bytes.
char* std_itoa(int value, char* buffer, int radix);
char* std_ultoa(uint32 value, char* buffer, int radix);
/// std_ultoa that returns 0, or -1 for a bad radix. `size` is not checked.
int std_ultoa_s(uint32 value, char* buffer, uint_size size, int radix);
/// Radix 10, or 16 for the 64-bit pattern; any other leaves the buffer untouched.
char* std_i64toa(int64 value, char* buffer, int radix);

/// A number out of range gives the nearest limit.
int std_atoi(const char* text);
inline long std_atol(const char* text) {
    return std::strtol(text, nullptr, 10);
}
inline double std_atof(const char* text) {
    return std::strtod(text, nullptr);
}
inline unsigned long std_strtoul(const char* text, char** end, int base) {
    return std::strtoul(text, end, base);
}
inline int64 std_strtoll(const char* text, char** end, int base) {
    return std::strtoll(text, end, base);
}
inline uint64 std_strtoull(const char* text, char** end, int base) {
    return std::strtoull(text, end, base);
}

// Comparison, case and search.

inline int std_strcmp(const char* a, const char* b) {
    return std::strcmp(a, b);
}
inline int std_strncmp(const char* a, const char* b, uint_size count) {
    return std::strncmp(a, b, count);
}
/// Two nulls are equal; one null gives 1.
int std_strcasecmp(const char* a, const char* b);
int std_strncasecmp(const char* a, const char* b, uint_size count);
/// -1, 0 or 1. Folds ASCII only and orders bytes as signed, so those above 0x7F come first.
int std_stricmp(const char* a, const char* b);

/// Changes the case of exactly `count` bytes, also past a terminator. Returns 0, or 1 for null or count 0.
int std_strlwr(char* str, uint_size count);
int std_strupr(char* str, uint_size count);

inline const char* std_strchr(const char* str, int c) {
    return std::strchr(str, c);
}
inline char* std_strchr(char* str, int c) {
    return std::strchr(str, c);
}
inline const char* std_strrchr(const char* str, int c) {
    return std::strrchr(str, c);
}
inline char* std_strrchr(char* str, int c) {
    return std::strrchr(str, c);
}
inline const char* std_strstr(const char* str, const char* needle) {
    return std::strstr(str, needle);
}
inline char* std_strstr(char* str, const char* needle) {
    return std::strstr(str, needle);
}
const char* std_strcasestr(const char* str, const char* needle);
/// The last occurrence; null when there is none or an argument is null. An empty needle is at the end.
const char* std_strrstr(const char* str, const char* needle);
char* std_strrstr(char* str, const char* needle);

/// Case matters. False when an argument is null.
bool EndsWith(const char* str, const char* suffix);
/// Replaces every `from` in place and returns `str`.
char* ReplaceChar(char* str, char from, char to);

// Text.

/// Whole-text match ignoring case: '*' stands for any run, '?' for one character. False for null.
bool WildcardMatch(const char* text, const char* pattern);

/// Cuts at every character of `delimiters` and keeps empty pieces, so there is always at least one.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);

/// Reads "a.b.c.d", most significant part first, ignoring what follows. False, with `out` 0, for null, a
/// text with a blank, or a part that is missing or above 255 (for a version, 65,535).
bool ParseIPv4(const char* text, uint32& out);
bool ParseVersion64(const char* text, uint64& out);
std::string FormatIPv4(uint32 address);
void FormatIPv4(uint32 address, std::string& out);
std::string FormatVersion64(uint64 version);
void FormatVersion64(uint64 version, std::string& out);

/// Writes the text of an error number. Returns 0, EINVAL for an unknown number or ERANGE when it was cut.
int std_strerror(char* buffer, uint_size size, int errnum);
int std_strerror_r(int errnum, char* buffer, uint_size size);
/// Returns `buffer` with the error's text, or with "Failed to get error text".
char* GetErrorText(int errnum, char* buffer, uint_size size);
/// GetErrorText of `errno`.
char* GetLastErrorText(char* buffer, uint_size size);

} // namespace Zorv
