/*
 * Trims, cuts and replaces by building a new string first and assigning it afterwards, which is
 * what lets an `out` be the input itself. The public functions settle the delimiters and the edge
 * cases, and most leave the searching to the helpers in the unnamed namespace. A search that fails
 * still yields a usable position: 0 for a missing opening character, the end of the text for a
 * missing closing one. Formatting stands apart and only ever appends.
 */
#include "ZorvText/Strings/StringEditing.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/CaseFolding.h"

namespace Zorv {
namespace {

constexpr std::size_t kNowhere = std::string::npos;

std::string Trimmed(const std::string& text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    return first == kNowhere ? "" : text.substr(first, text.find_last_not_of(characters) + 1 - first);
}

/// The position after the first `c`, or 0 when there is none.
std::size_t PositionAfter(std::string_view text, char c) {
    const std::size_t position = text.find(c);
    return position == kNowhere ? 0 : position + 1;
}

std::string FirstEnclosed(std::string_view text, char open, char close) {
    text.remove_prefix(PositionAfter(text, open));
    return std::string(text.substr(0, text.find(close)));
}

/// `text` with `to` at every place where `searched`, which is as long, holds `sought`.
template <typename String>
String ReplaceMatches(const String& text, const String& searched, const String& sought, const String& to) {
    // `sought` must not be empty, or `done` would stand still and the loop would never end.
    // Matches are found in `searched`, but what lies between them is copied from `text` and so
    // keeps its case.
    String result;
    std::size_t done = 0;
    for (std::size_t match; (match = searched.find(sought, done)) != kNowhere; done = match + sought.size())
        result.append(text, done, match - done).append(to);
    result.append(text, done);
    return result;
}

std::wstring Lowered(std::wstring text) {
    WideToLower(text, text);
    return text;
}

} // namespace

void TrimSpaces(std::string& text) {
    if (std::string trimmed = Trimmed(text, " "); !trimmed.empty())
        text = std::move(trimmed);
}

std::string TrimSpacesCopy(const std::string& text) {
    std::string copy = text;
    TrimSpaces(copy);
    return copy;
}

std::string TrimChar(const std::string& text, char c) {
    return Trimmed(text, {&c, 1});
}

void TrimAnyOf(const std::string& text, std::string& out, const char* characters) {
    out = Trimmed(text, OrEmpty(characters));
}

std::string CutAtAnyOf(const std::string& text, const std::string& characters) {
    return text.substr(0, text.find_first_of(characters));
}

std::string ExtractBetween(const std::string& text, char open, char close) {
    // For "a(b(c)d)e" `begin` is 2 and `end` is 7, which gives "b(c)d". Without a `close`, `end`
    // is npos, the largest value, so the rest of the text is taken.
    const std::size_t begin = PositionAfter(text, open);
    const std::size_t end = text.rfind(close);
    return end < begin ? text : text.substr(begin, end - begin);
}

void ExtractAngleBracketed(const char* text, std::string& out) {
    out = FirstEnclosed(OrEmpty(text), '<', '>');
}

void ExtractAfterAt(const char* text, std::string& out) {
    out = FirstEnclosed(OrEmpty(text), '@', '@');
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    return from.empty() ? text : ReplaceMatches(text, text, from, to);
}

std::wstring ReplaceAllNoCase(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // The comparison with `to` is exact, so replacing "abc" by "ABC" still runs and changes the
    // case of each match.
    return from.empty() || from == to ? text : ReplaceMatches(text, Lowered(text), Lowered(from), to);
}

std::wstring ReplaceIfEqualNoCase(const std::wstring& text, const std::wstring& from,
                                  const std::wstring& to) {
    // At equal lengths a match can only start at 0 and cover everything.
    return text.size() == from.size() ? ReplaceAllNoCase(text, from, to) : text;
}

void EscapeAngleBrackets(const std::string& text, std::string& out) {
    out = ReplaceAll(ReplaceAll(text, "<", "&lt;"), ">", "&gt;");
}

int AppendFormat(std::string& text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = AppendFormatV(text, format, args);
    va_end(args);
    return length;
}

int AppendFormatV(std::string& text, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // Formatted apart from `text`, which has to stay unchanged while an argument that points into
    // it is read.
    std::string addition;
    const int length = std_vsprintf(addition, format, copy);
    va_end(copy);
    if (length > 0)
        text += addition;
    return length;
}

} // namespace Zorv
