/*
 * Builds a loadable's chunk list on the caller's thread and hands the loadable to the manager when
 * its data is wanted. Load gives mChunks and mSlots the same length, from the index or from the
 * file, and publishes the outcome through mState. RequestChunks then sets the destinations and
 * queues one read job, after which the manager's threads fill the slots and set the final state.
 * The lookups search the chunk list and the name tables in memory and touch no file.
 */
#include "ZorvFileSystem/Serialization/AsyncLoadable.h"

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/Serialization/AsyncLoadableManager.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv::File {

bool AsyncLoadable::Load(const char* name) {
    const AsyncLoadableManager& manager = *AsyncLoadableManager::GetInstance();
    if (!manager.IsEnabled())
        return false;
    mName = OrEmpty(name);
    mChunks.clear();
    mTables = {};

    State state = kNotFound;
    if (!manager.IsIndexLoaded()) {
        state = ReadFromFile(manager.GetLoadablePath(mName));
    } else if (auto chunks = manager.GetIndex()->FindChunks(mName)) {
        mChunks = std::move(*chunks);
        state = kHeaderRead;
    }

    // Fresh slots replace the old ones, so a second Load keeps no flags or names from the first.
    mSlots.assign(mChunks.size(), {});
    for (uint32 i = 0; i < GetChunkCount(); ++i)
        mSlots[i].index = i;
    // Stored last, so whoever polls and sees kHeaderRead finds the chunks and slots complete.
    mState = state;
    return state == kHeaderRead;
}

AsyncLoadable::State AsyncLoadable::ReadFromFile(const std::string& path) {
    const std::unique_ptr<IFile> file(Open(path.c_str(), "rb"));
    if (!file)
        return kNotFound;
    const std::optional<LoadableLayout> layout = ReadLoadableLayout(*file);
    LoadableTables tables;
    if (!layout || !tables.Read(*file, layout->header))
        return kFailed;

    // The members change only after both reads have succeeded, so a damaged file leaves the empty
    // lists that Load prepared.
    mTables = std::move(tables);
    for (const LoadableChunkRecord& record : layout->chunks)
        mChunks.push_back({record.type, record.id, record.size});
    return kHeaderRead;
}

void AsyncLoadable::RequestChunks(void* const* destinations, uint32 count) {
    // No job is queued here: a loadable without chunks is done at once, and a wrong count fails.
    if (count != GetChunkCount() || count == 0)
        return Complete(count == GetChunkCount());
    for (uint32 i = 0; i < count; ++i)
        mChunks[i].destination = destinations[i];
    // Must come before the queueing. The read thread may finish the job before QueueReadJob
    // returns, and this store would then overwrite the final state, leaving the caller to poll
    // forever.
    mState = kChunksRequested;
    AsyncLoadableManager::GetInstance()->QueueReadJob(this);
}

int32 AsyncLoadable::FindChunkFrom(uint32 type, uint32 start) const {
    for (uint32 i = start; i < GetChunkCount(); ++i) {
        if (mChunks[i].GetTypeConstant() == type)
            return static_cast<int32>(i);
    }
    return -1;
}

uint32 AsyncLoadable::CountChunks(uint32 type) const {
    return static_cast<uint32>(std::ranges::count(mChunks, type, &LoadableChunk::GetTypeConstant));
}

const LoadableChunk* AsyncLoadable::FindChunkById(uint32 id) const {
    const auto found = std::ranges::find(mChunks, id, &LoadableChunk::id);
    return found != mChunks.end() ? &*found : nullptr;
}

const LoadableChunk* AsyncLoadable::FindNamedChunk(char* out, uint_size size, const char* key) const {
    // Searched from the back, so that a later triple overrides an earlier one with the same key.
    const auto found =
        std::find_if(mTables.triples.rbegin(), mTables.triples.rend(), [key](const auto& triple) {
            return triple.chunkIndex != LoadableTriple::kNoChunk && std_strcasecmp(triple.key, key) == 0;
        });
    if (found == mTables.triples.rend())
        return nullptr;
    if (out)
        std_strlcpy(out, size, found->value);
    return &mChunks[found->chunkIndex];
}

const char* AsyncLoadable::FindPairValue(const char* key) const {
    for (const LoadablePair& pair : mTables.pairs) {
        if (key && std_strcmp(pair.key, key) == 0)
            return pair.value;
    }
    return nullptr;
}

} // namespace Zorv::File
