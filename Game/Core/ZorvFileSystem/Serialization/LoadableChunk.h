#pragma once

#include "ZorvStandard/DesignPatterns/ByteSwap.h"
#include "ZorvStandard/Types.h"

#include <string>

namespace Zorv::File {

/// A chunk type as the multi-character constant of its four characters: ChunkType("MESH") is 'MESH'.
constexpr uint32 ChunkType(const char (&text)[5]) {
    uint32 type = 0;
    for (int i = 0; i < 4; ++i)
        type = type << 8 | static_cast<uint8>(text[i]);
    return type;
}

struct LoadableChunk {
    /// The type in the form of ChunkType, which the searches and the dispatcher take.
    uint32 GetTypeConstant() const { return ByteSwap(type); }

    uint32 type = 0; ///< Four characters, in the order of the file.
    uint32 id = 0;
    uint32 size = 0;             ///< The bytes that the destination must have.
    void* destination = nullptr; ///< Null unless the chunk was requested.
};

// Flags of a chunk.
inline constexpr uint32 kChunkStreamed = 1u << 0;
inline constexpr uint32 kChunkExternal = 1u << 31;

/// What reading a chunk tells about it. The flags and the name of one that was not requested stay empty.
struct LoadableChunkSlot {
    uint32 index = 0;
    uint32 flags = 0;
    std::string name;
};

} // namespace Zorv::File
