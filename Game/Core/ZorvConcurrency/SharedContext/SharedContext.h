#pragma once

#include "ZorvConcurrency/SharedContext/ContextFile.h"
#include "ZorvPlatform/FileLock.h"

#include <string>

namespace Zorv {

/// One opening of a named table of 32-bit values that the processes of one user share through a file. The
/// values last while a process that has the context open is alive. Nothing here logs.
class SharedContext {
public:
    using ValueRecord = ContextFile::ValueRecord;

    /// "$HOME/.QEL/<name>_ctx". Empty without HOME, for a null name or one with a path separator, and when
    /// the path would have 260 characters or more.
    static std::string FormatPath(const char* name);

    /// Waits for the lock and attaches the calling process. The folder must exist. Null on failure.
    [[nodiscard]] static SharedContext* Open(const char* name);
    /// Takes the lock, detaches and frees the handle. It is freed also when the lock fails.
    static void Close(SharedContext* handle);
    /// Frees the handle but leaves the process attached until it ends.
    static void Destroy(SharedContext* handle);

    /// Keeps out every other process and thread, until Unlock on the same thread or the end of the process;
    /// and waits for, and keeps out, any other program's whole-file lock (`flock`) of the file. A child that
    /// the holder forks does not hold it, and its copies of the holder's handles lock afresh. Not recursive.
    /// Returns `handle`; or null, without the lock, for a damaged header or a failed remap.
    static SharedContext* Lock(SharedContext* handle);
    /// From a thread that does not hold the lock, this does nothing.
    static void Unlock(SharedContext* handle);

    // The caller of the rest holds the lock. A pointer is good until the lock is released or a key is added.

    /// False when a new key finds no room, or a damaged list.
    static bool SetValue(SharedContext* handle, uint32 key, uint32 value);
    /// For an absent key these give false, leaving `out` untouched, or null.
    static bool GetValue(SharedContext* handle, uint32 key, uint32& out);
    static uint32* GetValuePointer(SharedContext* handle, uint32 key);
    static ValueRecord* FindValueRecord(SharedContext* handle, uint32 key);

    static bool IsAnyProcessAlive(SharedContext* handle);

    /// For offsets, growing and allocating.
    static ContextFile& GetFile(SharedContext* handle) { return handle->mFile; }

private:
    explicit SharedContext(Platform::LockableFile file) : mFile(std::move(file)) {}

    ContextFile mFile;
    ContextFile::Offset mOwnRecord = ContextFile::kNone;
};

} // namespace Zorv
