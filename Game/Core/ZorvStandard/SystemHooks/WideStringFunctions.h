#pragma once

#include "ZorvStandard/Types.h"

#include <cstdarg>
#include <cwchar>

// The `wchar_t` side of StringFunctions.h, with the same conventions. Sizes count elements.

namespace Zorv {

/// The C library's `tolower` for the elements that it is defined for; the others stay.
wchar_t WideByteToLower(wchar_t c);

inline uint_size std_wcslen(const wchar_t* str) {
    return static_cast<uint_size>(std::wcslen(str));
}
inline wchar_t* std_wcscpy(wchar_t* dest, const wchar_t* src) {
    return std::wcscpy(dest, src);
}
inline wchar_t* std_wcscat(wchar_t* dest, const wchar_t* src) {
    return std::wcscat(dest, src);
}
inline const wchar_t* std_wcschr(const wchar_t* str, wchar_t c) {
    return std::wcschr(str, c);
}
inline wchar_t* std_wcschr(wchar_t* str, wchar_t c) {
    return std::wcschr(str, c);
}

/// Copy or append what fits, terminate and return `dest`.
wchar_t* std_wcslcpy(wchar_t* dest, uint_size size, const wchar_t* src);
wchar_t* std_wcslcat(wchar_t* dest, uint_size size, const wchar_t* src);

/// The length of the text, or -1 when it did not fit. `dest` is terminated either way.
int std_swprintf(wchar_t* dest, uint_size count, const wchar_t* format, ...);
int std_vswprintf(wchar_t* dest, uint_size count, const wchar_t* format, va_list args);

/// Convert by the current locale. All bits set means an invalid sequence.
uint_size std_mbstowcs(wchar_t* dest, uint_size count, const char* src);
uint_size std_wcstombs(char* dest, uint_size count, const wchar_t* src);

/// Decimal; a number out of range gives the nearest limit.
int std_wtoi(const wchar_t* text);

/// Compares as `wcscmp` does, after WideByteToLower.
int std_wcsicmp(const wchar_t* a, const wchar_t* b);

/// A copy from the system allocator: release it with `free`.
wchar_t* std_wcsdup(const wchar_t* str);

} // namespace Zorv
