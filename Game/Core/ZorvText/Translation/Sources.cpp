#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/Numeric.h"
#include "ZorvText/File/TextEncoding.h"
#include "ZorvText/Json/Reader.h"
#include "ZorvText/Translation/Translation.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>

// The forms that a table is filled from.

namespace Zorv::Translation {
namespace {

constexpr int kJsonVersion = 1;
constexpr char kLinePattern[] = "^[ \\t]*tr[ \\t]*\\\"([^\"]+)\\\"[ \\t]*=[ \\t]*\\\"(.*)\\\"[ \\t]*$";

/// Also reads "BTRA", whose layout is the same.
bool ParseLegacyBinary(const void* data, uint32 size, StringHashMap& entries) {
    const std::optional<std::vector<char>> image = CopySoundImage(data, size);
    if (image)
        CollectEntries(*image, entries);
    return image.has_value();
}

const json::UnknownElement* FindMember(const json::Object& object, std::string_view name) {
    const auto member = object.Find(name);
    return member != object.end() ? &member->element : nullptr;
}

/// A refusal leaves the entries that came before the fault.
bool ParseJson(const void* data, uint32 size, StringHashMap& entries) {
    std::vector<char> text;
    if (!BufferToUTF8(data, size, text))
        return false;
    try {
        json::Object root;
        std::istringstream stream(std::string(text.data(), text.size() - 1));
        json::Reader::Read(root, stream);

        const json::UnknownElement* version = FindMember(root, "version");
        const json::UnknownElement* translations = FindMember(root, "translations");
        if (!version || !translations ||
            SaturatingCast<int>(version->CastTo<json::Number>().Value()) != kJsonVersion)
            return false;
        const auto& members = translations->CastTo<json::Object>();
        entries.reserve(entries.size() + members.size());
        for (const auto& [key, entry] : members) {
            // A table holds terminated texts, so names that differ only after a NUL are one key.
            if (const json::UnknownElement* value = FindMember(entry.CastTo<json::Object>(), "value"))
                entries.insert_or_assign(key.c_str(), value->CastTo<json::String>().Value());
        }
        return true;
    } catch (const json::Exception&) {
        return false;
    }
}

bool ParseTrLines(const void* data, uint32 size, StringHashMap& entries) {
    static Immortal<const boost::regex> pattern(kLinePattern);

    std::vector<char> text;
    if (!BufferToUTF8(data, size, text))
        return false;
    // There are no more entries than equals signs, and growing the map by steps is slow.
    entries.reserve(entries.size() + static_cast<std::size_t>(std::ranges::count(text, '=')));
    try {
        boost::cmatch match;
        for (const char* line = text.data(); *line != '\0';) {
            const char* end = line + std::strcspn(line, "\r\n");
            if (end != line && boost::regex_match(line, end, match, *pattern))
                entries[match.str(1)] = match.str(2);
            line = end + std::strspn(end, "\r\n");
        }
        return true;
    } catch (const std::runtime_error&) {
        // The matcher gives up after a hundred million steps.
        return false;
    }
}

} // namespace

bool ParseTranslationBuffer(const void* data, uint32 size, StringHashMap& entries) {
    // The line parser takes anything, so a damaged binary table must not reach it.
    if (HasImageHeader(data, size, kMagic) || HasImageHeader(data, size, kLegacyMagic))
        return ParseLegacyBinary(data, size, entries);
    return ParseJson(data, size, entries) || ParseTrLines(data, size, entries);
}

} // namespace Zorv::Translation
