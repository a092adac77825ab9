#pragma once

#include "ZorvFileSystem/Compression/Inflater.h"
#include "ZorvFileSystem/Serialization/AsyncLoadable.h"

#include <array>

// What passes between the threads of the AsyncLoadableManager.

namespace Zorv::File {

/// One request for a loadable's chunks.
struct AsyncLoadableReadFileJob {
    explicit AsyncLoadableReadFileJob(AsyncLoadable* target) : loadable(target) {}

    AsyncLoadable* const loadable;
    std::atomic<bool> failed = false;
    std::optional<Inflater> inflater; ///< For the chunk whose pieces are arriving. The decompress thread's.
};

/// The read thread's state while it is in a job.
struct AsyncLoadableReadContext {
    AsyncLoadableReadFileJob& job;
    IFile& file;
    bool streamed = false; ///< Whether the decompress thread has to finish the job.
};

using AsyncLoadableBuffer = std::array<uint8, 0x10000>;

/// A piece of a streamed chunk or, as the final job, the end of a read job.
struct AsyncLoadableDecompressJob {
    /// A final job owns it, and comes after all the pieces that refer to it.
    AsyncLoadableReadFileJob* readJob = nullptr;
    bool isFinal = false;

    AsyncLoadableBuffer* buffer = nullptr;
    uint32 chunkIndex = 0;
    uint32 storedSize = 0; ///< Of the whole chunk.
    uint32 offset = 0;     ///< Of this piece in the chunk's stored bytes.
    uint32 length = 0;
};

} // namespace Zorv::File
