#pragma once

#include "ZorvFileSystem/Serialization/LoadableChunk.h"

#include <optional>
#include <string_view>
#include <vector>

namespace Zorv::File {

/// The chunk lists of many loadables, found by a hash of their names.
class LoadableIndex {
public:
    /// Empty for an index that is truncated, points outside itself or is not sorted.
    static std::optional<LoadableIndex> Parse(std::vector<uint8> image);

    /// Neither case nor the kind of separator matters. Names with one hash are not told apart.
    std::optional<std::vector<LoadableChunk>> FindChunks(std::string_view name) const;

private:
    struct Record {
        uint32 hash;
        uint32 chunkCount;
        uint32 chunksOffset; ///< In the image.
    };

    std::vector<uint8> mImage;
    std::vector<Record> mRecords; ///< By ascending hash.
};

} // namespace Zorv::File
