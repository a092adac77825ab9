#pragma once

#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <optional>
#include <span>
#include <vector>

// The binary form of a translation table, laid out in Docs/Formats.md.

namespace Zorv::Translation {

inline constexpr uint32 kMagic = 0x41525442; ///< "BTRA"
inline constexpr uint32 kLegacyMagic = 12;

struct ImageHeader {
    uint32 magic = kMagic;
    uint32 version = 0;
    uint32 count = 0;
};

/// Each offset counts from its own field.
struct ImageEntry {
    uint32 hash;
    int32 keyOffset;
    int32 valueOffset;

    // For an entry that lies in its image. Null for an offset of 0.
    const char* GetKey() const { return Follow(keyOffset); }
    const char* GetValue() const { return Follow(valueOffset); }

private:
    static const char* Follow(const int32& offset) {
        return offset != 0 ? reinterpret_cast<const char*>(&offset) + offset : nullptr;
    }
};

static_assert(sizeof(ImageHeader) == 12 && sizeof(ImageEntry) == 12);

/// Whether the bytes begin with a header of this magic and of the version that we read.
bool HasImageHeader(const void* data, uint32 size, uint32 magic);

/// A copy of bytes that begin with a header, if all entries and texts lie inside them and, unless the image
/// is a legacy one, the hashes and their order are right.
std::optional<std::vector<char>> CopySoundImage(const void* data, uint32 size);

/// Nothing when the texts are too large for 32-bit offsets.
std::optional<std::vector<char>> BuildImage(const StringHashMap& entries);

// For an image made by the two functions above.

std::span<const ImageEntry> EntriesOf(const std::vector<char>& image);
/// A later entry replaces an earlier one with exactly its key.
void CollectEntries(const std::vector<char>& image, StringHashMap& entries);

} // namespace Zorv::Translation
