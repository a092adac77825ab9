#pragma once

#include "ZorvFileSystem/FileOperations/IFile.h"
#include "ZorvFileSystem/Serialization/LoadableChunk.h"

#include <optional>
#include <vector>

// The records of a loadable file, as Docs/Formats.md describes them, and the reading that the caller's thread
// and the read thread share.

namespace Zorv::File {

struct LoadableTableLocation {
    uint32 offset;
    uint32 size;
    uint32 count;
    uint32 reserved;
};

struct LoadableHeader {
    uint8 unread[20];
    uint32 chunkTableOffset;
    uint32 chunkCount;
    uint32 reserved;
    LoadableTableLocation pairs;
    LoadableTableLocation triples;
    LoadableTableLocation strings;
};
static_assert(sizeof(LoadableHeader) == 80);

struct LoadableChunkRecord {
    uint32 type;
    uint32 id;
    uint32 storedSize;
    uint32 size;
    uint32 flags;
    uint32 dataOffset;
    uint32 nameOffset;
    uint32 nameLength;
    uint32 reserved[2];
};
static_assert(sizeof(LoadableChunkRecord) == 40);

struct LoadableLayout {
    LoadableHeader header;
    std::vector<LoadableChunkRecord> chunks;
};

/// Empty unless the file holds all the tables, names and embedded data that its records speak of.
std::optional<LoadableLayout> ReadLoadableLayout(IFile& file);

/// At most 1,024 bytes of the name, up to a NUL. False when it cannot be read or has a ".." component.
bool ReadChunkName(IFile& file, const LoadableChunkRecord& record, std::string& name);

/// False unless all `size` bytes come.
bool ReadBlock(IFile& file, uint64 offset, void* buffer, uint32 size);

} // namespace Zorv::File
