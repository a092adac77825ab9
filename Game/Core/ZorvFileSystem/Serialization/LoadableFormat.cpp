/*
 * Reads the header and chunk table of a loadable file and checks the ranges they give against the
 * file's length. ReadLoadableLayout yields the records, whose offsets then serve to fetch names
 * and data. Access to the file goes through ReadBlock, which checks its range again.
 */
#include "ZorvFileSystem/Serialization/LoadableFormat.h"

#include "ZorvFileSystem/FileOperations/FilePaths.h"

#include <algorithm>

namespace Zorv::File {
namespace {

constexpr uint32 kMaxChunkName = 1024;

bool Holds(const IFile& file, uint64 offset, uint64 size) {
    // The sum has 64 bits, so 4,294,967,290 + 10 does not wrap to 4. The limit of INT32_MAX is
    // there because ReadBlock seeks with an int.
    return size == 0 || offset + size <= std::min<uint32>(file.GetSize(), INT32_MAX);
}

uint32 NameLengthOf(const LoadableChunkRecord& record) {
    return std::min(record.nameLength, kMaxChunkName);
}

} // namespace

std::optional<LoadableLayout> ReadLoadableLayout(IFile& file) {
    LoadableLayout layout{};
    const LoadableHeader& header = layout.header;
    if (!ReadBlock(file, 0, &layout.header, sizeof header))
        return std::nullopt;
    for (const LoadableTableLocation& table : {header.pairs, header.triples, header.strings}) {
        if (!Holds(file, table.offset, table.size))
            return std::nullopt;
    }

    const uint64 tableSize = uint64{header.chunkCount} * sizeof(LoadableChunkRecord);
    // A table must follow the header directly, at 80; without chunks its offset does not matter.
    // Checking the room before the resize keeps a damaged count from asking for a huge allocation.
    if ((tableSize > 0 && header.chunkTableOffset != sizeof header) || !Holds(file, sizeof header, tableSize))
        return std::nullopt;
    layout.chunks.resize(header.chunkCount);
    if (!ReadBlock(file, sizeof header, layout.chunks.data(), static_cast<uint32>(tableSize)))
        return std::nullopt;

    for (const LoadableChunkRecord& record : layout.chunks) {
        // The data of an external chunk lies in another file, so it takes no room in this one.
        const uint32 embeddedSize = record.flags & kChunkExternal ? 0 : record.storedSize;
        if (!Holds(file, record.dataOffset, embeddedSize) ||
            !Holds(file, record.nameOffset, NameLengthOf(record)))
            return std::nullopt;
    }
    return layout;
}

bool ReadChunkName(IFile& file, const LoadableChunkRecord& record, std::string& name) {
    // The extra byte stays zero and ends the text when a name fills all 1,024.
    char text[kMaxChunkName + 1] = {};
    if (!ReadBlock(file, record.nameOffset, text, NameLengthOf(record)))
        return false;
    std::vector<std::string> components;
    SplitPathElements(text, components);
    if (std::ranges::find(components, "..") != components.end())
        return false;
    name = text;
    return true;
}

bool ReadBlock(IFile& file, uint64 offset, void* buffer, uint32 size) {
    return size == 0 || (Holds(file, offset, size) && file.Seek(static_cast<int>(offset), SEEK_SET) == 0 &&
                         file.Read(buffer, size, 1) == 1);
}

} // namespace Zorv::File
