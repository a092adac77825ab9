#pragma once

#include <string>

// Two families of conversion that must not be mixed: they differ in what an element of wide text holds.

namespace Zorv {

// The engine's wide text: one UTF-16 unit in each `wchar_t`, so a code point above U+FFFF takes two.
// Decoding is lenient (see DecodeUTF8) and no input makes it fail. A lead surrogate at the very end is
// encoded as it stands.

/// A source count of -1 means the whole text with its terminator. With a capacity below 1 these only
/// count. What does not fit lands in the last element, and the count returned stops at the capacity.
int UTF8ToUTF16Units(const char* source, int sourceBytes, wchar_t* destination, int capacity);
int UTF16UnitsToUTF8(const wchar_t* source, int sourceUnits, char* destination, int capacity);

// Results are cut at the first 0. Only a text too long to count in an `int` fails.

/// Throws a `std_exception*` on failure, which the catcher deletes.
std::wstring UTF8ToWide(const std::string& text);
std::string WideStringToUTF8(const std::wstring& text);
/// Throws a `std_exception` on failure.
std::wstring UTF8ToWideString(const std::string& text);
/// Returns 0, or 0x80004005 on failure.
int UTF8ToWideResult(const char* text, std::wstring& out);
bool WideToUTF8Into(const wchar_t* text, std::string& out);

/// To wide text and back: stray bytes become the code points of their values, sequences their shortest form.
bool NormalizeUTF8(const std::string& text, std::string& out);
/// The same, but the terminator stays as the result's last character. Empty on failure.
std::string NormalizeUTF8String(const std::string& text);

/// Copy the units as they are.
std::wstring WideFromUTF16(const char16_t* text);
std::wstring WideFromUTF32(const char32_t* text);

// The standard family: one code point in each element, so 16-bit text ends at U+FFFF. Invalid input throws
// `std::range_error`.

std::string WideToUTF8(const wchar_t* text);
std::string UTF16ToUTF8(const char16_t* text);
std::string UTF32ToUTF8(const char32_t* text);
std::wstring UTF8ToWString(const char* text);
std::u16string UTF8ToUTF16(const char* text);
std::u32string UTF8ToUTF32(const char* text);

inline void ToUTF8String(const char* text, std::string& out) {
    out = text;
}
inline void ToUTF8String(const wchar_t* text, std::string& out) {
    out = WideToUTF8(text);
}
inline void ToUTF8String(const char16_t* text, std::string& out) {
    out = UTF16ToUTF8(text);
}
inline void ToUTF8String(const char32_t* text, std::string& out) {
    out = UTF32ToUTF8(text);
}
inline void ToWideString(const char* text, std::wstring& out) {
    out = UTF8ToWString(text);
}

} // namespace Zorv
