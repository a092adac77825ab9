#pragma once

#include "ZorvFileSystem/Serialization/LoadableTables.h"

#include <atomic>

namespace Zorv::File {

/// A chunked content file, loaded in two steps: Load reads what chunks there are, and RequestChunks has their
/// data read in the background.
///
/// The caller polls GetState. While it is kChunksRequested, the loadable and the destinations must stay
/// alive, and the destinations and slots belong to the manager's threads.
class AsyncLoadable {
public:
    enum State : uint32 {
        kNew = 0,
        kHeaderRead = 1,
        kChunksRequested = 2,
        kDone = 3,
        kFailed = 4, ///< The file is damaged, or a requested chunk was not delivered.
        kNotFound = 5,
    };

    /// Takes the chunk list from the manager's index when there is one, and otherwise reads it and the name
    /// tables from the file. False, changing nothing, while the manager is not enabled.
    bool Load(const char* name);

    /// Takes one destination for each chunk, of the chunk's size; null leaves that chunk unread. Another
    /// `count` than the number of chunks fails.
    void RequestChunks(void* const* destinations, uint32 count);

    State GetState() const { return mState; }
    void SetState(uint32 state) { mState = static_cast<State>(state); }
    void Complete(bool ok) { SetState(ok ? kDone : kFailed); }

    const std::string& GetName() const { return mName; }
    /// Empty after a Load from the index.
    const LoadableTables& GetTables() const { return mTables; }

    // An index must be below the count.
    uint32 GetChunkCount() const { return static_cast<uint32>(mChunks.size()); }
    const LoadableChunk& GetChunk(uint32 index) const { return mChunks[index]; }
    LoadableChunk& GetChunk(uint32 index) { return mChunks[index]; }
    const LoadableChunkSlot& GetChunkSlot(uint32 index) const { return mSlots[index]; }
    LoadableChunkSlot& GetChunkSlot(uint32 index) { return mSlots[index]; }

    // A type is given as by ChunkType. The searches return the first match's index, or -1.
    int32 FindChunk(uint32 type) const { return FindChunkFrom(type, 0); }
    int32 FindChunkFrom(uint32 type, uint32 start) const;
    uint32 CountChunks(uint32 type) const;

    /// The first with that id, or null.
    const LoadableChunk* FindChunkById(uint32 id) const;
    /// The chunk of the last triple that has one and has this key, in any case; else null. `out`, which may
    /// be null, gets as much of that triple's value as fits.
    const LoadableChunk* FindNamedChunk(char* out, uint_size size, const char* key) const;
    /// The value of the first pair with exactly this key, or null.
    const char* FindPairValue(const char* key) const;

private:
    State ReadFromFile(const std::string& path);

    std::string mName;
    std::vector<LoadableChunk> mChunks;
    std::vector<LoadableChunkSlot> mSlots;
    LoadableTables mTables;
    std::atomic<State> mState = kNew;
};

} // namespace Zorv::File
