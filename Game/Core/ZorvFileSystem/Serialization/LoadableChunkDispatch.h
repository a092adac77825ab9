#pragma once

#include "ZorvFileSystem/Serialization/LoadableChunk.h"

#include <map>

namespace Zorv {

/// Hands loaded chunks to the handlers of their type. It is not locked: register before dispatching starts.
class ChunkDispatchManager {
public:
    using Handler = uint32 (*)(const File::LoadableChunk& chunk);
    using FlagHandler = void (*)(const File::LoadableChunk& chunk, bool flag);

    /// Call it once, before RegisterHandler; both are asserted. The manager lives until the process ends.
    static void InitDispatchManager();

    /// Replaces the type's handlers, of which either may be null. `type` is as by File::ChunkType.
    static void RegisterHandler(uint32 type, Handler handler, FlagHandler flagHandler);

    /// The handler's result, or 0 when there is none.
    static uint32 Dispatch(const File::LoadableChunk& chunk);
    /// Whether the chunk's type is registered.
    static bool DispatchWithFlag(const File::LoadableChunk& chunk, bool flag);

    /// A destination for the chunk. A failure is logged and gives null.
    static void* AllocateChunkBuffer(const File::LoadableChunk& chunk);
    static void FreeChunkBuffer(void* buffer);

private:
    struct Handlers {
        Handler handler;
        FlagHandler flagHandler;
    };

    static const Handlers* FindHandlers(const File::LoadableChunk& chunk);

    static ChunkDispatchManager* mTheDispatchManager;
    std::map<uint32, Handlers> mHandlers;
};

} // namespace Zorv
