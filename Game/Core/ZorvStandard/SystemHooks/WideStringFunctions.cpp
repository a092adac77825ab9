/*
 * Wraps the C library's wide-string calls so that sizes are 32-bit and truncated output from
 * copying, appending and formatting is still terminated. The append is built on the copy, the
 * variadic formatter on its va_list form, and the comparison on the lowering of single elements.
 */
#include "ZorvStandard/SystemHooks/WideStringFunctions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace Zorv {

wchar_t WideByteToLower(wchar_t c) {
    // The cast makes negative elements large, so they skip tolower too.
    return static_cast<uint32>(c) <= UCHAR_MAX ? static_cast<wchar_t>(std::tolower(c)) : c;
}

wchar_t* std_wcslcpy(wchar_t* dest, uint_size size, const wchar_t* src) {
    // One element is kept for the terminator: size 4 and "abcdef" give "abc". With size 0 nothing
    // is written.
    if (size > 0)
        *std::copy_n(src, wcsnlen(src, size - 1), dest) = L'\0';
    return dest;
}

wchar_t* std_wcslcat(wchar_t* dest, uint_size size, const wchar_t* src) {
    // If dest has no terminator within size, length equals size and the copy writes nothing.
    const auto length = static_cast<uint_size>(wcsnlen(dest, size));
    std_wcslcpy(dest + length, size - length, src);
    return dest;
}

int std_swprintf(wchar_t* dest, uint_size count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std_vswprintf(dest, count, format, args);
    va_end(args);
    return result;
}

int std_vswprintf(wchar_t* dest, uint_size count, const wchar_t* format, va_list args) {
    const int length = std::vswprintf(dest, count, format, args);
    if (length < 0 && count > 0)
        dest[count - 1] = L'\0';
    return length;
}

uint_size std_mbstowcs(wchar_t* dest, uint_size count, const char* src) {
    return static_cast<uint_size>(std::mbstowcs(dest, src, count));
}

uint_size std_wcstombs(char* dest, uint_size count, const wchar_t* src) {
    return static_cast<uint_size>(std::wcstombs(dest, src, count));
}

int std_wtoi(const wchar_t* text) {
    return static_cast<int>(std::clamp<long>(std::wcstol(text, nullptr, 10), INT_MIN, INT_MAX));
}

int std_wcsicmp(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const wchar_t left = WideByteToLower(*a);
        const wchar_t right = WideByteToLower(*b);
        if (left != right || left == L'\0')
            return (left > right) - (left < right);
    }
}

wchar_t* std_wcsdup(const wchar_t* str) {
    return wcsdup(str);
}

} // namespace Zorv
