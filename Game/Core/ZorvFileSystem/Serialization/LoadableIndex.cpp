/*
 * Turns an index file into records sorted by name hash, and looks up a loadable's chunks in it.
 * Parse checks the bounds of the arrays once and keeps the image, so FindChunks can read a
 * record's entries without checking again. Names are matched by their hash alone.
 */
#include "ZorvFileSystem/Serialization/LoadableIndex.h"

#include "ZorvStandard/ByteReader.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv::File {
namespace {

constexpr std::size_t kUnreadHeaderSize = 12;
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kChunkEntrySize = 12;

/// Reads an offset that counts from its own position, and returns where it leads. Empty unless `count` items
/// are there.
std::optional<uint32> ReadArrayOffset(ByteReader& reader, uint32 count, std::size_t itemSize) {
    // Taken before the read, since the offset counts from the field itself: a field at 16 that
    // holds 24 leads to 40.
    const auto field = static_cast<int64>(reader.Position());
    const int64 offset = field + reader.Read<int32>();
    // The array is probed with a copy, so the caller's reader stays just behind the field.
    ByteReader array = reader;
    // The offset of an empty array is ignored, whatever it holds.
    if (!array.Seek(count > 0 ? offset : 0) || !array.HasRoomFor(count, itemSize))
        return std::nullopt;
    return static_cast<uint32>(array.Position());
}

uint32 HashName(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        c = c == '\\' ? '/' : AsciiToLower(c);
    return FNV1aHashString(text.c_str(), kFNVOffsetBasis);
}

} // namespace

std::optional<LoadableIndex> LoadableIndex::Parse(std::vector<uint8> image) {
    ByteReader reader(image);
    reader.Skip(kUnreadHeaderSize);
    const auto recordCount = reader.Read<uint32>();
    const std::optional<uint32> recordsOffset = ReadArrayOffset(reader, recordCount, kRecordSize);
    if (!recordsOffset)
        return std::nullopt;

    LoadableIndex index;
    reader.Seek(*recordsOffset);
    for (uint32 i = 0; i < recordCount; ++i) {
        const auto hash = reader.Read<uint32>();
        const auto chunkCount = reader.Read<uint32>();
        const std::optional<uint32> chunksOffset = ReadArrayOffset(reader, chunkCount, kChunkEntrySize);
        if (!chunksOffset)
            return std::nullopt;
        // Passes the last four of the record's 16 bytes, so that the next read starts at the next
        // record.
        reader.Skip(sizeof(uint32));
        index.mRecords.push_back({hash, chunkCount, *chunksOffset});
    }
    // FindChunks uses a binary search, which would miss records in an unsorted list.
    if (!std::ranges::is_sorted(index.mRecords, {}, &Record::hash))
        return std::nullopt;
    index.mImage = std::move(image);
    return index;
}

std::optional<std::vector<LoadableChunk>> LoadableIndex::FindChunks(std::string_view name) const {
    const uint32 hash = HashName(name);
    const auto record = std::ranges::lower_bound(mRecords, hash, {}, &Record::hash);
    if (record == mRecords.end() || record->hash != hash)
        return std::nullopt;

    ByteReader reader(mImage);
    reader.Seek(record->chunksOffset);
    // Parse has made sure that the image holds this many entries of 12 bytes.
    std::vector<LoadableChunk> chunks(record->chunkCount);
    for (LoadableChunk& chunk : chunks) {
        chunk.type = reader.Read<uint32>();
        chunk.id = reader.Read<uint32>();
        chunk.size = reader.Read<uint32>();
    }
    return chunks;
}

} // namespace Zorv::File
