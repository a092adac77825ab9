#include "ZorvText/Json/Reader.h"

#include <istream>

// The reader's scanner: characters to tokens.

namespace json {
namespace {

constexpr int kEndOfInput = std::char_traits<char>::eof();

/// In the order of their kinds.
constexpr std::string_view kPunctuation = "{}[],:";

constexpr std::string_view kEscapeLetters = "\"/\\bfnrt";
constexpr std::string_view kEscapedCharacters = "\"/\\\b\f\n\r\t";

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

} // namespace

Reader::Reader(std::istream& input)
    : mStream(input), mInput(std::istream::sentry(input, true) ? input.rdbuf() : nullptr) {}

inline int Reader::Peek() {
    return mInput->sgetc();
}

inline char Reader::Take() {
    ++mPosition;
    return static_cast<char>(mInput->sbumpc());
}

void Reader::Scan() {
    mToken.kind = TokenKind::EndOfInput;
    mToken.text.clear();
    if (!mInput)
        return;
    try {
        SkipWhiteSpace();
        mToken.begin = mPosition;
        mToken.kind = ScanToken(Peek());
        mToken.end = mPosition;
    } catch (const std::ios_base::failure&) {
        // As the stream's own operations do, take a read error for the end of the input.
        mStream.setstate(std::ios_base::badbit);
    }
}

Reader::TokenKind Reader::ScanToken(int first) {
    if (first == kEndOfInput || first == '\0')
        return TokenKind::EndOfInput;
    for (uint32 kind = 0; kind < kPunctuation.size(); ++kind) {
        if (first == kPunctuation[kind]) {
            mToken.text += Take();
            return static_cast<TokenKind>(kind);
        }
    }
    if (first == '"') {
        ScanString();
        return TokenKind::String;
    }
    if (first == '-' || IsDigit(first)) {
        ScanNumber();
        return TokenKind::Number;
    }
    for (const std::string_view word : {"true", "false", "null"}) {
        if (first == word.front()) {
            ExpectText(word);
            mToken.text += word;
            return word == "null" ? TokenKind::Null : TokenKind::Boolean;
        }
    }
    throw ScanException(std::string("Unexpected character in stream: ") + static_cast<char>(first),
                        mPosition);
}

void Reader::ScanString() {
    ExpectText("\"");
    for (int next = Peek(); next != '"' && next != kEndOfInput; next = Peek()) {
        const char c = Take();
        if (c != '\\' || Peek() == kEndOfInput) {
            mToken.text += c;
            continue;
        }
        const char letter = Take();
        if (const std::size_t index = kEscapeLetters.find(letter); index != std::string_view::npos)
            mToken.text += kEscapedCharacters[index];
        else if (letter == 'u')
            mToken.text += "\\u";
        else
            throw ScanException(std::string("Unrecognized escape sequence found in string: \\") + letter,
                                mPosition);
    }
    ExpectText("\"");
}

void Reader::ScanNumber() {
    for (int c = Peek(); IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'; c = Peek())
        mToken.text += Take();
}

void Reader::SkipWhiteSpace() {
    for (int c = Peek(); c == ' ' || (c >= '\t' && c <= '\r'); c = Peek())
        Take();
}

void Reader::ExpectText(std::string_view text) {
    for (const char expected : text) {
        if (Peek() == kEndOfInput || Take() != expected)
            throw ScanException("Expected string: " + std::string(text), mPosition);
    }
}

} // namespace json
