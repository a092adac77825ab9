#pragma once

#include <optional>
#include <string>
#include <string_view>

// The ini dialect of Docs/Formats.md, as text alone. Both operations take linear time.

namespace Zorv {

/// Walks the pairs of a text, which must outlive it. No text is malformed: what forms no pair is passed over.
class IniScanner {
public:
    struct Pair {
        std::string_view section; ///< Empty outside any section.
        std::string_view key;
        std::string_view value;
    };

    explicit IniScanner(std::string_view text) : mText(text) {}

    /// Nothing after the last pair.
    std::optional<Pair> Next();

private:
    Pair TakePair();

    std::string_view mText;
    std::string_view mSection;
    std::size_t mPosition = 0;
    std::size_t mNextMark = 0; ///< The next "[" or "=". Stale once mPosition has passed it.
};

/// False for texts that would change other settings than the one named: a line end in any of them, "]" in the
/// section, or "=" or "[" in the key.
bool CanSetIniValue(std::string_view section, std::string_view key, std::string_view value);

/// Replaces the key's value, or adds the key and if need be its section. Every other line stays as it is.
void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value);

} // namespace Zorv
