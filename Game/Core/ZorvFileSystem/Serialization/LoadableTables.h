#pragma once

#include "ZorvFileSystem/Serialization/LoadableFormat.h"

namespace Zorv::File {

struct LoadablePair {
    const char* key;
    const char* value;
};

struct LoadableTriple {
    static constexpr uint32 kNoChunk = 0xFFFFFFFF;

    const char* key;
    const char* value;
    uint32 chunkIndex;
};

/// The three name tables of a loadable. Their texts are never null, and live as long as this object: they
/// point into the tables' bytes, so that entries which share a long text do not multiply it.
class LoadableTables {
public:
    LoadableTables() = default;
    LoadableTables(LoadableTables&&) = default;
    LoadableTables& operator=(LoadableTables&&) = default;

    /// Call it once, with a header from ReadLoadableLayout. False when an entry or a text lies outside its
    /// table, or a triple names a chunk that does not exist.
    bool Read(IFile& file, const LoadableHeader& header);

    std::vector<LoadablePair> pairs;
    std::vector<LoadableTriple> triples;
    std::vector<const char*> strings;

private:
    std::vector<std::vector<char>> mBlocks;
};

} // namespace Zorv::File
