#pragma once

#include "ZorvStandard/Types.h"

#include <cstdarg>
#include <string>

// Trimming, cutting and replacing. Any input is accepted. An `out` is replaced, and may be the text itself.

namespace Zorv {

/// Removes 0x20, and no other white space, from both ends. A text of nothing else stays as it is.
void TrimSpaces(std::string& text);
std::string TrimSpacesCopy(const std::string& text);
// These two leave nothing of a text that holds only what they remove.
std::string TrimChar(const std::string& text, char c);
void TrimAnyOf(const std::string& text, std::string& out, const char* characters);

/// The text in front of the first of the `characters`.
std::string CutAtAnyOf(const std::string& text, const std::string& characters);

/// What lies between the first `open` and the last `close`; the text's own start or end stands in for one
/// that is missing. The whole text when `close` does not come after `open`.
std::string ExtractBetween(const std::string& text, char open, char close);
/// What follows the first "<" (without one, the whole text), up to the next ">".
void ExtractAngleBracketed(const char* text, std::string& out);
/// What follows the first "@" (without one, the whole text), up to the next "@".
void ExtractAfterAt(const char* text, std::string& out);

// Replacing goes from left to right and does not search what it has put in. Nothing is replaced when `from`
// is empty or exactly equal to `to`. Case is ignored by WideToLower.

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
std::wstring ReplaceAllNoCase(const std::wstring& text, const std::wstring& from, const std::wstring& to);
/// Replaces the whole text or nothing.
std::wstring ReplaceIfEqualNoCase(const std::wstring& text, const std::wstring& from, const std::wstring& to);

/// "<" becomes "&lt;" and ">" becomes "&gt;". Everything else stays, "&" included.
void EscapeAngleBrackets(const std::string& text, std::string& out);

/// The number of characters appended, or -1 with `text` unchanged. An argument may point into `text`.
ZORV_PRINTF(2, 3) int AppendFormat(std::string& text, const char* format, ...);
/// `args` stays usable.
ZORV_PRINTF(2, 0) int AppendFormatV(std::string& text, const char* format, va_list args);

} // namespace Zorv
