#pragma once

#include "ZorvText/Translation/Image.h"

#include <string>
#include <string_view>

namespace Zorv::Translation {

/// The placeholder that hosts show for something without a name.
inline constexpr std::string_view kNullName = "__NullName__";

/// Adds the entries of a buffer in any of the forms of Docs/Formats.md, replacing those with exactly the same
/// key. False, adding nothing, for a damaged binary table and for UTF-16; false also for a line too long to
/// match. What is neither binary nor a JSON table is read as text lines, even when none of them is an entry.
bool ParseTranslationBuffer(const void* data, uint32 size, StringHashMap& entries);

/// Translated texts by key, held as one "BTRA" image. Several threads may read a table while none changes it.
class Table {
public:
    /// A place in the table's order. It and its texts are valid until the table changes.
    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(const ImageEntry* entry) : mEntry(entry) {}

        const char* GetKey() const { return mEntry->GetKey(); }
        const char* GetValue() const { return mEntry->GetValue(); }

        Iterator& operator++() {
            ++mEntry;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const ImageEntry* mEntry = nullptr;
    };

    Table() { Clear(); }
    // Without move operations, so that no table is ever left without its header.
    Table(const Table&) = default;
    Table& operator=(const Table&) = default;

    void Clear();
    /// Clear, then Merge: a refused buffer leaves the table empty.
    bool Load(const void* data, uint32 size);
    /// Adds what ParseTranslationBuffer finds. After a failure the table is as it was.
    bool Merge(const void* data, uint32 size);

    /// Ignores the key's ASCII case. Leaves `value` alone when there is no such key.
    bool Find(const char* key, std::string& value) const;

    /// The image. Stored as it is, it is the fastest form to load.
    const std::vector<char>& GetBuffer() const { return mImage; }

    Iterator Begin() const { return Iterator(EntriesOf(mImage).data()); }
    Iterator End() const { return Iterator(std::to_address(EntriesOf(mImage).end())); }

private:
    std::vector<char> mImage;
};

} // namespace Zorv::Translation
