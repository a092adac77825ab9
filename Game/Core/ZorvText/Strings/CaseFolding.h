#pragma once

#include <string>

// Lower-casing, one element to one element.

namespace Zorv {

// By the C library's locale. Of wide text, only elements below 256 can change.
std::string ToLowerCopy(const std::string& text);
void ToLowerInPlace(std::string& text);
void ToLowerInPlace(std::wstring& text);

// By the standard library's global locale. `out` is replaced and may be `text`.
void StringToLower(const std::string& text, std::string& out);
void WideToLower(const std::wstring& text, std::wstring& out);

} // namespace Zorv
