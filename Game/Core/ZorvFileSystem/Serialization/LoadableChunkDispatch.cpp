/*
 * Keeps one map for the whole process from chunk types to pairs of handlers, and calls the one
 * that fits a chunk. InitDispatchManager has to run before RegisterHandler, while a lookup made
 * too early just finds no handlers. The buffer functions stand apart from the map and only provide
 * memory for a chunk's data.
 */
#include "ZorvFileSystem/Serialization/LoadableChunkDispatch.h"

#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

namespace Zorv {

ChunkDispatchManager* ChunkDispatchManager::mTheDispatchManager = nullptr;

void ChunkDispatchManager::InitDispatchManager() {
    ZORV_ASSERT(mTheDispatchManager == __null); // NOLINT(modernize-use-nullptr): the report quotes it.
    // With nothrow, a failed allocation gives null and so reaches the assertion below.
    mTheDispatchManager = new (std::nothrow) ChunkDispatchManager;
    ZORV_ASSERT(mTheDispatchManager);
}

void ChunkDispatchManager::RegisterHandler(uint32 type, Handler handler, FlagHandler flagHandler) {
    ZORV_ASSERT(mTheDispatchManager);
    mTheDispatchManager->mHandlers[type] = {handler, flagHandler};
}

const ChunkDispatchManager::Handlers* ChunkDispatchManager::FindHandlers(const File::LoadableChunk& chunk) {
    if (!mTheDispatchManager)
        return nullptr;
    // The map is keyed in the form of ChunkType, so the type in file order has to be converted
    // first.
    const auto found = mTheDispatchManager->mHandlers.find(chunk.GetTypeConstant());
    return found != mTheDispatchManager->mHandlers.end() ? &found->second : nullptr;
}

uint32 ChunkDispatchManager::Dispatch(const File::LoadableChunk& chunk) {
    const Handlers* handlers = FindHandlers(chunk);
    return handlers && handlers->handler ? handlers->handler(chunk) : 0;
}

bool ChunkDispatchManager::DispatchWithFlag(const File::LoadableChunk& chunk, bool flag) {
    const Handlers* handlers = FindHandlers(chunk);
    if (handlers && handlers->flagHandler)
        handlers->flagHandler(chunk, flag);
    // True also for a registered type whose flag handler is null, when nothing was called.
    return handlers != nullptr;
}

void* ChunkDispatchManager::AllocateChunkBuffer(const File::LoadableChunk& chunk) {
    void* buffer = std_malloc(chunk.size);
    if (!buffer) {
        Log(kLogError, kLogGroupDBG | kLogGroupMEM,
            "Failed to allocate %d byte chunk loading buffer for '0x%08X'\n", chunk.size, chunk.id);
    }
    return buffer;
}

void ChunkDispatchManager::FreeChunkBuffer(void* buffer) {
    std_free(buffer);
}

} // namespace Zorv
