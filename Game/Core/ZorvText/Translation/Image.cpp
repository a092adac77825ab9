/*
 * Builds, checks and reads a translation table held in one block: a header, then an array of
 * entries, then the terminated texts. Each entry finds its texts by offsets counted from the
 * offset fields themselves, so the block can be copied or moved without adjustment. BuildImage
 * writes such a block from a map, and CopySoundImage accepts one from outside only after IsSound
 * has walked through its entries. EntriesOf and CollectEntries check nothing themselves and rely
 * on that.
 */
#include "ZorvText/Translation/Image.h"

#include "ZorvStandard/ByteReader.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv::Translation {
namespace {

// Keeps every distance inside an image within the range of its signed 32-bit offsets.
constexpr std::size_t kMaxImageSize = INT32_MAX;

/// The order of std_strcasecmp in the "C" locale. A stored table must not depend on the player's, and in a
/// Turkish one "I" is not the capital of "i".
bool IsBefore(std::string_view a, std::string_view b) {
    // The unsigned cast puts bytes from 0x80 up after ASCII, whether or not `char` is signed.
    const auto fold = [](char c) { return static_cast<uint8>(AsciiToLower(c)); };
    return std::ranges::lexicographical_compare(a, b, {}, fold, fold);
}

// Borrows its texts, so the map or image behind them must outlive it. The value takes no part in
// the order.
struct Record {
    uint32 hash;
    const char* key;
    const char* value;

    bool operator<(const Record& other) const {
        return hash != other.hash ? hash < other.hash : IsBefore(key, other.key);
    }
};

/// Reads an offset and returns the text that it leads to. A bad one fails the reader.
std::string_view ReadTextAtOffset(ByteReader& reader) {
    const auto field = static_cast<int64>(reader.Position());
    const int32 offset = reader.Read<int32>();
    const std::size_t next = reader.Position();
    // A field at 20 with offset 30 leads to 50, and reading then resumes at 24. Offset 0 would
    // lead to the field itself, so it is turned into a position that no image reaches.
    reader.Seek(static_cast<uint64>(offset != 0 ? field + offset : -1));
    const std::string_view text = reader.ReadTerminatedText();
    reader.Seek(next);
    return text;
}

bool IsSound(ByteReader reader) {
    const auto header = reader.Read<ImageHeader>();
    // Tested before the loop, so that a false count cannot drive it.
    if (!reader.HasRoomFor(header.count, sizeof(ImageEntry)))
        return false;

    // Nothing sorts before this record, so the first entry passes the order test.
    Record previous = {0, "", ""};
    std::size_t textSize = 0;
    for (uint32 i = 0; i < header.count; ++i) {
        const auto hash = reader.Read<uint32>();
        const std::string_view key = ReadTextAtOffset(reader);
        const std::string_view value = ReadTextAtOffset(reader);
        // Entries may share their texts, so these can add up to far more than the image.
        textSize += key.size() + value.size();
        if (!reader.Ok() || textSize > kMaxImageSize)
            return false;
        const Record record = {hash, key.data(), value.data()};
        // Hash and order are checked only under kMagic; other images are checked for their offsets
        // and text sizes alone. Neighbours that compare equal are allowed.
        if (header.magic == kMagic && (hash != FNV1HashNoCase(record.key) || record < previous))
            return false;
        previous = record;
    }
    return true;
}

/// Copies `text` to `writeLocation`, which moves on, and points `offset` at the copy.
void AppendStringToBuffer(const char* text, int32& offset, char*& writeLocation, const char* end) {
    const std::size_t length = std::strlen(text) + 1;
    ZORV_ASSERT(writeLocation + length <= end);
    // Must come before the copy, which moves `writeLocation`. In an image with one entry, the
    // key's text starts 8 bytes after its offset field.
    offset = static_cast<int32>(writeLocation - reinterpret_cast<char*>(&offset));
    writeLocation = std::copy_n(text, length, writeLocation);
}

} // namespace

bool HasImageHeader(const void* data, uint32 size, uint32 magic) {
    ByteReader reader(data, size);
    const auto header = reader.Read<ImageHeader>();
    return reader.Ok() && header.magic == magic && header.version == ImageHeader().version;
}

std::optional<std::vector<char>> CopySoundImage(const void* data, uint32 size) {
    if (!IsSound(ByteReader(data, size)))
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

std::optional<std::vector<char>> BuildImage(const StringHashMap& entries) {
    std::vector<Record> records;
    records.reserve(entries.size());
    const std::size_t textsBegin = sizeof(ImageHeader) + entries.size() * sizeof(ImageEntry);
    std::size_t size = textsBegin;
    for (const auto& [key, value] : entries) {
        // The records point into `entries`, which stays untouched until the image is written.
        records.push_back({FNV1HashNoCase(key.c_str()), key.c_str(), value.c_str()});
        // Counts up to the first NUL, just as AppendStringToBuffer copies, plus two terminators:
        // "a" with "bc" takes 5 bytes.
        size += std::strlen(key.c_str()) + std::strlen(value.c_str()) + 2;
    }
    if (size > kMaxImageSize)
        return std::nullopt;
    // IsSound demands this order under kMagic, and a map supplies none.
    std::sort(records.begin(), records.end());

    // Allocated once at full size, so the pointers into it stay valid while entries and texts are
    // filled side by side.
    std::vector<char> image(size);
    *reinterpret_cast<ImageHeader*>(image.data()) = {.count = static_cast<uint32>(records.size())};
    auto* entry = reinterpret_cast<ImageEntry*>(image.data() + sizeof(ImageHeader));
    char* writeLocation = image.data() + textsBegin;
    for (const Record& record : records) {
        entry->hash = record.hash;
        AppendStringToBuffer(record.key, entry->keyOffset, writeLocation, image.data() + size);
        AppendStringToBuffer(record.value, entry->valueOffset, writeLocation, image.data() + size);
        ++entry;
    }
    return image;
}

// The span looks into `image` and ends with it. The count is taken as it stands, so `image` has to
// come from BuildImage or CopySoundImage.
std::span<const ImageEntry> EntriesOf(const std::vector<char>& image) {
    return {reinterpret_cast<const ImageEntry*>(image.data() + sizeof(ImageHeader)),
            reinterpret_cast<const ImageHeader*>(image.data())->count};
}

// Adds to what `entries` holds; a key already there takes the image's value.
void CollectEntries(const std::vector<char>& image, StringHashMap& entries) {
    for (const ImageEntry& entry : EntriesOf(image))
        entries[entry.GetKey()] = entry.GetValue();
}

} // namespace Zorv::Translation
