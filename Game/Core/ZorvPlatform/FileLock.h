#pragma once

#include <cstddef>
#include <memory>

#include <sys/types.h>

namespace Zorv::Platform {

/// A file opened for reading and writing, with at most one shared mapping of it, that threads lock as a
/// whole: against each other, against every other LockableFile of the same file, and against any other
/// program that takes the file's whole-file lock (`flock`).
///
/// The lock belongs to the process that took it. A child forked without exec neither holds it nor keeps it
/// after the holder's death: at the fork, the child gets each LockableFile as an opening of its own, under
/// the same descriptor number and mapped at the same address, which none of its threads holds or waits for.
/// The child opens the file anew by the name it was opened by, taken as it was at the open whatever the
/// working directory is now, and only while that name still leads to the very same file; one that has lost
/// its name (moved, removed, or replaced by another) it opens through /proc where /proc can be searched.
/// When that fails, the child's copy stays closed: it can be neither locked nor mapped, and its old mapping
/// holds private memory in place of the file.
class LockableFile {
public:
    LockableFile();
    /// Opens `path`, creating it with `mode` when it is missing. Check the result; `errno` says why.
    static LockableFile Open(const char* path, mode_t mode);
    LockableFile(LockableFile&& other) noexcept;
    LockableFile& operator=(LockableFile&&) = delete;
    /// Unmaps and closes the file, which ends a lock that this process holds on it. Leaves `errno` as it was.
    ~LockableFile();

    /// Negative for none.
    int Get() const;
    explicit operator bool() const { return Get() >= 0; }

    /// Maps the first `length` bytes afresh, in place of the mapping before, and returns them. Null on
    /// failure, with the mapping before left as it was.
    void* Map(std::size_t length);

    /// Waits until no other thread of this process and no other opening of the file holds the lock, and takes
    /// it. Not recursive. False on failure, without the lock.
    bool Lock();
    /// Lets go of the lock when the calling thread holds it, and otherwise does nothing: what a forked
    /// child's thread held at the fork is its parent's, and not the child's to let go.
    void Unlock();
    bool IsLockedByThisThread() const;

    struct State; ///< Of the implementation.

private:
    std::unique_ptr<State> mState; ///< Null for none.
};

/// Holds a LockableFile's lock for a scope. Check the result.
class FileLock {
public:
    explicit FileLock(LockableFile& file) : mFile(file.Lock() ? &file : nullptr) {}
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (mFile)
            mFile->Unlock();
    }

    explicit operator bool() const { return mFile != nullptr; }

private:
    LockableFile* mFile;
};

} // namespace Zorv::Platform
