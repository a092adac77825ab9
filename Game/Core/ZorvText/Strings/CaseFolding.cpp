#include "ZorvText/Strings/CaseFolding.h"

#include "ZorvStandard/SystemHooks/WideStringFunctions.h"

#include <algorithm>
#include <cctype>
#include <locale>

namespace Zorv {
namespace {

template <typename Char>
void LowerByGlobalLocale(const std::basic_string<Char>& text, std::basic_string<Char>& out) {
    out = text;
    std::use_facet<std::ctype<Char>>(std::locale()).tolower(out.data(), out.data() + out.size());
}

} // namespace

std::string ToLowerCopy(const std::string& text) {
    std::string copy = text;
    ToLowerInPlace(copy);
    return copy;
}

void ToLowerInPlace(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<uint8>(c)));
}

void ToLowerInPlace(std::wstring& text) {
    std::transform(text.begin(), text.end(), text.begin(), WideByteToLower);
}

void StringToLower(const std::string& text, std::string& out) {
    LowerByGlobalLocale(text, out);
}

void WideToLower(const std::wstring& text, std::wstring& out) {
    LowerByGlobalLocale(text, out);
}

} // namespace Zorv
