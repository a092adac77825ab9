#include "ZorvFileSystem/Config/IniText.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/File/TextEncoding.h"

#include <algorithm>

namespace Zorv {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;
constexpr char kLineEnd[] = "\r\n";

/// The first position from `from` on that holds one of the characters, or else the end.
template <char... kCharacters>
std::size_t Find(std::string_view text, std::size_t from) {
    while (from < text.size() && ((text[from] != kCharacters) && ...))
        ++from;
    return from;
}

/// The first position from `from` on that holds none of the characters, or else the end.
template <char... kCharacters>
std::size_t Skip(std::string_view text, std::size_t from) {
    while (from < text.size() && ((text[from] == kCharacters) || ...))
        ++from;
    return from;
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
    return Skip<' ', '\t'>(text, from);
}

std::string_view Trim(std::string_view text) {
    text.remove_prefix(SkipBlanks(text, 0));
    while (text.ends_with(' ') || text.ends_with('\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view text) {
    const bool quoted =
        text.size() >= 2 && text.front() == text.back() && (text[0] == '"' || text[0] == '\'');
    return quoted ? text.substr(1, text.size() - 2) : text;
}

bool StartsComment(char c) {
    return c == '#' || c == '\'' || c == ';';
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, AsciiToLower, AsciiToLower);
}

/// A header may have more blanks around the section's name than the caller gave, but not fewer.
bool IsNamed(std::string_view header, std::string_view section) {
    const std::size_t blanks = SkipBlanks(header, 0);
    header.remove_prefix(blanks - std::min(blanks, SkipBlanks(section, 0)));
    return EqualsNoCase(header.substr(0, section.size()), section) &&
           SkipBlanks(header, section.size()) == header.size();
}

/// Finds each line that is not blank, from its first character other than a blank to its end.
class LineWalker {
public:
    LineWalker(std::string_view text, std::size_t from) : mText(text), mEnd(from) {}

    bool Advance() {
        mBegin = Skip<' ', '\t', '\r', '\n'>(mText, mEnd);
        mEnd = Find<'\r', '\n'>(mText, mBegin);
        return mBegin != mEnd;
    }

    std::size_t Begin() const { return mBegin; }
    std::string_view Line() const { return mText.substr(mBegin, mEnd - mBegin); }

private:
    std::string_view mText;
    std::size_t mBegin = 0;
    std::size_t mEnd;
};

/// The position after the "]" of the section's first header.
std::size_t FindSectionBody(std::string_view text, std::string_view section) {
    LineWalker lines(text, text.starts_with(kUTF8ByteOrderMark) ? kUTF8ByteOrderMark.size() : 0);
    while (lines.Advance()) {
        const std::string_view line = lines.Line();
        const std::size_t close = line.starts_with('[') ? line.find(']') : kNowhere;
        if (close == kNowhere)
            continue;
        if (IsNamed(line.substr(1, close - 1), section))
            return lines.Begin() + close + 1;
    }
    return kNowhere;
}

/// The position after the "=" of the key's first line.
std::size_t FindValue(std::string_view text, std::size_t body, std::string_view key) {
    for (LineWalker lines(text, body); lines.Advance() && !lines.Line().starts_with('[');) {
        const std::string_view line = lines.Line();
        if (!EqualsNoCase(line.substr(0, key.size()), key))
            continue;
        if (const std::size_t sign = SkipBlanks(line, key.size()); line.substr(sign).starts_with('='))
            return lines.Begin() + sign + 1;
    }
    return kNowhere;
}

/// Whether a value could stand in front of `position` without taking in the rest of that line.
bool CanEndValue(std::string_view text, std::size_t position) {
    position = SkipBlanks(text, position);
    return position == text.size() || std::string_view("\r\n#;").find(text[position]) != kNowhere;
}

} // namespace

std::optional<IniScanner::Pair> IniScanner::Next() {
    while ((mPosition = Skip<' ', '\n', '\r'>(mText, mPosition)) < mText.size()) {
        if (StartsComment(mText[mPosition])) {
            mPosition = mText.find('\n', mPosition);
        } else if (mText[mPosition] == '[') {
            const std::size_t close = Find<']'>(mText, mPosition);
            mSection = mText.substr(mPosition + 1, close - mPosition - 1);
            mPosition = close + 1;
        } else {
            // Searching anew for each character of stray text would take quadratic time.
            if (mNextMark <= mPosition)
                mNextMark = Find<'[', '='>(mText, mPosition);
            if (mNextMark == mText.size())
                break;
            if (mText[mNextMark] == '=')
                return TakePair();
            ++mPosition;
        }
    }
    return std::nullopt;
}

IniScanner::Pair IniScanner::TakePair() {
    const std::string_view key = mText.substr(mPosition, mNextMark - mPosition);
    const std::size_t value = Skip<' ', '\t', '='>(mText, mNextMark);
    mPosition = Find<'\n', '\r', '#', ';'>(mText, value);
    return {mSection, Trim(key), Unquote(Trim(mText.substr(value, mPosition - value)))};
}

bool CanSetIniValue(std::string_view section, std::string_view key, std::string_view value) {
    return section.find_first_of("\r\n]") == kNowhere && key.find_first_of("\r\n=[") == kNowhere &&
           value.find_first_of("\r\n") == kNowhere;
}

void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
    std::size_t body = FindSectionBody(text, section);
    if (body == kNowhere)
        body = text.append(kLineEnd).append(kLineEnd).append("[").append(section).append("]").size();

    if (const std::size_t old = FindValue(text, body, key); old != kNowhere) {
        text.replace(old, Find<'\r', '\n'>(text, old) - old, value);
        return;
    }
    std::string line = kLineEnd;
    line.append(key).append("=").append(value).append(CanEndValue(text, body) ? "" : kLineEnd);
    text.insert(body, line);
}

} // namespace Zorv
