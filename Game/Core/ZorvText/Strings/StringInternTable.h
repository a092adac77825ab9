#pragma once

#include <memory>
#include <unordered_map>

namespace Zorv {

/// Keeps one copy of each text, so that texts can be compared by address. One thread uses it at a time.
class StringInternTable {
public:
    /// The table's copy of `text`, valid as long as the table. Case matters; null counts as empty.
    const char* Intern(const char* text);

private:
    struct Hash {
        std::size_t operator()(const char* text) const;
    };
    struct Equal {
        bool operator()(const char* a, const char* b) const;
    };

    /// Each key points to the copy that its value owns.
    std::unordered_map<const char*, std::unique_ptr<char[]>, Hash, Equal> mCopies;
};

} // namespace Zorv
