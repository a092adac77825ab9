#pragma once

#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/SyncObjects/EventMultiWaitable.h"

namespace Zorv::FileSystem {

// Bits of an opening mode. Reading wins when both are set.
inline constexpr unsigned kOpenRead = 1;
inline constexpr unsigned kOpenWrite = 2; ///< Creates or empties the file.

/// A file on disk, of any size, opened past the providers. It is used by one thread at a time.
class File {
public:
    struct AsyncResult {
        /// Returns true. A transfer has ended by the time its result exists, so there is nothing to wait for.
        bool GetResult(uint32 ignored, uint8& isDone, uint32& byteCount) const;

        std::shared_ptr<EventMultiWaitable> event;
        uint8 done = 0;
        uint32 count = 0;
    };

    /// Empty on failure, and for a mode with neither bit.
    static std::shared_ptr<File> Open(const char* path, unsigned mode);

    /// `origin` is SEEK_SET, SEEK_CUR or SEEK_END.
    bool Seek(int64 offset, int origin);
    /// `position` is left as it was on failure.
    bool GetPosition(uint64& position);

    /// True when all `size` bytes came; `done` is the number that did.
    bool Read(void* buffer, uint32 size, uint32& done);

    // These transfer at once, on the calling thread and at the current position, and then set `event`, which
    // may be empty. After an error of the stream the result is empty and the event is left alone.
    std::shared_ptr<AsyncResult> ReadAsync(void* buffer, uint32 size,
                                           std::shared_ptr<EventMultiWaitable> event);
    /// `position` is not used.
    std::shared_ptr<AsyncResult> WriteAsync(const void* buffer, uint32 size, uint64 position,
                                            std::shared_ptr<EventMultiWaitable> event);

private:
    explicit File(FilePtr stream) : mStream(std::move(stream)) {}

    std::shared_ptr<AsyncResult> Complete(uint32 count, std::shared_ptr<EventMultiWaitable> event);

    const FilePtr mStream;
};

/// Creates the file or empties it.
bool TruncateFile(const char* path);

} // namespace Zorv::FileSystem
