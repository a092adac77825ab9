#pragma once

#include "ZorvStandard/Types.h"
#include "ZorvText/Json/Elements.h"

#include <iosfwd>

namespace json {

/// Reads the JSON dialect of Docs/Formats.md. Positions count the characters taken since the read began.
class Reader {
public:
    /// Objects and arrays may lie this deep in one another, the root included.
    static constexpr int kMaxDepth = 512;

    /// A character that belongs to no token.
    class ScanException : public Exception {
    public:
        ScanException(const std::string& message, uint32 position) : Exception(message), position(position) {}

        uint32 position;
    };

    /// A token that is out of place. Both positions are 0 when the tokens ended too early.
    class ParseException : public Exception {
    public:
        ParseException(const std::string& message, uint32 begin, uint32 end)
            : Exception(message), begin(begin), end(end) {}

        uint32 begin;
        uint32 end; ///< Just after the token.
    };

    /// Adds the members of the one object that `input` holds, up to its end or a NUL, to `object`.
    ///
    /// A number beyond the range of a double is kept as the infinity of its sign, and one too close to zero
    /// as the nearest double, which may be a zero of its sign.
    ///
    /// A ScanException wins over any other failure, wherever it lies, and leaves `object` as it was. After a
    /// ParseException, or the Exception for a repeated name, it keeps the members that were complete.
    static void Read(Object& object, std::istream& input);

private:
    enum class TokenKind : uint32 {
        ObjectBegin,
        ObjectEnd,
        ArrayBegin,
        ArrayEnd,
        Comma,
        Colon,
        String,
        Number,
        Boolean,
        Null,
        EndOfInput,
    };

    struct Token {
        TokenKind kind = TokenKind::EndOfInput;
        std::string text;
        uint32 begin = 0;
        uint32 end = 0;
    };

    explicit Reader(std::istream& input);

    /// Replaces mToken with the next one.
    void Scan();
    TokenKind ScanToken(int first);
    void ScanString();
    void ScanNumber();
    void SkipWhiteSpace();
    void ExpectText(std::string_view text);
    int Peek();
    char Take();

    void ParseDocument(Object& object);
    void Parse(UnknownElement& element, int depth);
    void ParseObject(Object& object, int depth);
    void ParseArray(Array& array, int depth);
    double ParseNumber() const;
    bool EndsList(TokenKind closer) const;
    bool SkipToken(TokenKind kind);
    void RequireToken(TokenKind kind) const;
    void ExpectToken(TokenKind kind);
    [[noreturn]] void RefuseToken(const char* message) const;

    std::istream& mStream;
    std::streambuf* mInput; ///< Null when the stream had failed before the read.
    uint32 mPosition = 0;
    Token mToken; ///< The first that the parser has not taken.
};

} // namespace json
