/*
 * Cuts text in two ways: AppendTokens treats every delimiter character alike and skips runs of
 * them, while SplitAt looks for the separator as a whole and keeps what lies between, even if
 * empty. The public functions choose the character type and whether results replace or extend a
 * list.
 */
#include "ZorvText/Strings/Tokenize.h"

#include <string_view>

namespace Zorv {
namespace {

template <typename Char>
void AppendTokens(std::basic_string_view<Char> text, std::basic_string_view<Char> delimiters,
                  std::vector<std::basic_string<Char>>& tokens) {
    for (std::size_t start = 0, end = 0; (start = text.find_first_not_of(delimiters, end)) != text.npos;) {
        // After the last token `end` may be npos: substr then stops at the end of the text, and
        // the next search finds nothing, which ends the loop.
        end = text.find_first_of(delimiters, start);
        tokens.emplace_back(text.substr(start, end - start));
    }
}

template <typename String>
std::vector<String> SplitAt(const String& text, const String& separator) {
    std::vector<String> pieces;
    std::size_t start = 0;
    for (std::size_t end; !separator.empty() && (end = text.find(separator, start)) != String::npos;
         start = end + separator.size())
        pieces.push_back(text.substr(start, end - start));
    // Added even when empty, so there is at least one piece: "a," at "," gives "a" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

bool Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens,
              bool) {
    tokens = Tokenize(text, delimiters);
    return !tokens.empty();
}

std::vector<std::string> Tokenize(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    // Passing c_str() is what ends both the text and the delimiters at their first NUL.
    AppendTokens<char>(text.c_str(), delimiters.c_str(), tokens);
    return tokens;
}

void TokenizeWide(const std::wstring& text, std::vector<std::wstring>& tokens,
                  const std::wstring& delimiters) {
    AppendTokens<wchar_t>(text, delimiters, tokens);
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    return SplitAt(text, separator);
}

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator) {
    return SplitAt(text, separator);
}

} // namespace Zorv
