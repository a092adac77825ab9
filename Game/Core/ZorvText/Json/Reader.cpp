#include "ZorvText/Json/Reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

// The reader's parser: tokens to elements.

namespace json {
namespace {

constexpr char kUnexpectedToken[] = "Unexpected token: ";

/// Tells whether a growing object has a name: by a walk while it is small, then through a hash table. The
/// table is a flat one, because a set's nodes would cost as much as the members themselves.
class NameIndex {
public:
    explicit NameIndex(const Object& object) : mObject(object) {}

    /// Call it once after each addition.
    bool IsLastNameRepeated() {
        const auto last = std::prev(mObject.end());
        if (mObject.size() <= kMostToWalk)
            return mObject.Find(last->name) != last;
        if (mNames.empty()) {
            for (auto member = mObject.begin(); member != last; ++member)
                Add(member->name);
        }
        return !Add(last->name);
    }

private:
    static constexpr std::size_t kMostToWalk = 16;

    struct Slot {
        uint32 hash = 0;
        uint32 number = 0; ///< Of the name in mNames, from 1. A free slot has 0.
    };

    /// False when the name is there already.
    bool Add(const std::string& name) {
        if (mNames.size() >= mSlots.size() / 2)
            Grow();
        const auto hash = static_cast<uint32>(std::hash<std::string>()(name));
        Slot& slot = Probe(
            hash, [&](const Slot& used) { return used.hash == hash && *mNames[used.number - 1] == name; });
        if (slot.number != 0)
            return false;
        mNames.push_back(&name);
        slot = {hash, static_cast<uint32>(mNames.size())};
        return true;
    }

    void Grow() {
        const std::size_t size = std::max(2 * mSlots.size(), 4 * kMostToWalk);
        for (const Slot& slot : std::exchange(mSlots, std::vector<Slot>(size))) {
            if (slot.number != 0)
                Probe(slot.hash, [](const Slot&) { return false; }) = slot;
        }
    }

    /// The first slot for the hash that is free or matches.
    template <typename Predicate>
    Slot& Probe(std::size_t hash, Predicate matches) {
        for (;; ++hash) {
            Slot& slot = mSlots[hash & (mSlots.size() - 1)];
            if (slot.number == 0 || matches(slot))
                return slot;
        }
    }

    const Object& mObject;
    std::vector<const std::string*> mNames;
    std::vector<Slot> mSlots; ///< A power of two of them, at most half in use.
};

} // namespace

void Reader::Read(Object& object, std::istream& input) {
    const std::size_t membersBefore = object.size();
    try {
        Reader(input).ParseDocument(object);
    } catch (const ScanException&) {
        object.mMembers.resize(membersBefore);
        throw;
    }
}

void Reader::ParseDocument(Object& object) {
    try {
        Scan();
        ParseObject(object, 1);
        if (mToken.kind != TokenKind::EndOfInput)
            RefuseToken("Expected End of token stream; found ");
    } catch (const Exception&) {
        // A fault that the scanner finds further on is reported instead. After its own, it has stopped.
        while (mToken.kind != TokenKind::EndOfInput)
            Scan();
        throw;
    }
}

/// `element` is null, and `depth` counts the objects and arrays around it.
void Reader::Parse(UnknownElement& element, int depth) {
    if (depth == kMaxDepth && (mToken.kind == TokenKind::ObjectBegin || mToken.kind == TokenKind::ArrayBegin))
        RefuseToken("Nesting too deep at token: ");

    switch (mToken.kind) {
    case TokenKind::ObjectBegin:
        return ParseObject(element.ConvertTo<Object>(), depth + 1);
    case TokenKind::ArrayBegin:
        return ParseArray(element.ConvertTo<Array>(), depth + 1);
    case TokenKind::String:
        element = String(mToken.text);
        break;
    case TokenKind::Number:
        element = Number(ParseNumber());
        break;
    case TokenKind::Boolean:
        element = Boolean(mToken.text == "true");
        break;
    case TokenKind::Null:
        break;
    case TokenKind::EndOfInput:
        throw ParseException("Unexpected end of token stream", 0, 0);
    default:
        RefuseToken(kUnexpectedToken);
    }
    Scan();
}

void Reader::ParseObject(Object& object, int depth) {
    ExpectToken(TokenKind::ObjectBegin);
    NameIndex names(object);
    for (bool more = !EndsList(TokenKind::ObjectEnd); more; more = SkipToken(TokenKind::Comma)) {
        RequireToken(TokenKind::String);
        Object::Member member = {mToken.text, {}};
        Scan();
        ExpectToken(TokenKind::Colon);
        Parse(member.element, depth);
        object.mMembers.push_back(std::move(member));
        if (names.IsLastNameRepeated()) {
            const std::string name = std::move(object.mMembers.back().name);
            object.mMembers.pop_back();
            Object::RefuseRepeatedName(name);
        }
    }
    ExpectToken(TokenKind::ObjectEnd);
}

void Reader::ParseArray(Array& array, int depth) {
    ExpectToken(TokenKind::ArrayBegin);
    for (bool more = !EndsList(TokenKind::ArrayEnd); more; more = SkipToken(TokenKind::Comma))
        Parse(array.emplace_back(), depth);
    ExpectToken(TokenKind::ArrayEnd);
}

double Reader::ParseNumber() const {
    const std::string& text = mToken.text;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size()) {
        // The slower stream extraction decides what is left over, and takes an underflow for zero.
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        stream >> value;
        if (!stream.eof()) {
            const auto leftOver = static_cast<char>(stream.rdbuf()->sgetc());
            throw ParseException(std::string("Unexpected character in NUMBER token: ") + leftOver,
                                 mToken.begin, mToken.end);
        }
        if (stream.fail()) {
            // Beyond the range, the extraction fails with the largest double of the number's sign.
            if (std::abs(value) != std::numeric_limits<double>::max())
                RefuseToken(kUnexpectedToken);
            value = std::copysign(std::numeric_limits<double>::infinity(), value);
        }
    }
    return value;
}

bool Reader::EndsList(TokenKind closer) const {
    return mToken.kind == closer || mToken.kind == TokenKind::EndOfInput;
}

bool Reader::SkipToken(TokenKind kind) {
    if (mToken.kind != kind)
        return false;
    Scan();
    return true;
}

void Reader::RequireToken(TokenKind kind) const {
    if (mToken.kind == TokenKind::EndOfInput)
        throw ParseException("Unexpected End of token stream", 0, 0);
    if (mToken.kind != kind)
        RefuseToken(kUnexpectedToken);
}

void Reader::ExpectToken(TokenKind kind) {
    RequireToken(kind);
    Scan();
}

void Reader::RefuseToken(const char* message) const {
    throw ParseException(message + mToken.text, mToken.begin, mToken.end);
}

} // namespace json
