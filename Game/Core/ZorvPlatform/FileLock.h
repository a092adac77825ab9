#pragma once

#include <cstdint>
#include <tuple>
#include <utility>

namespace Zorv::Platform {

/// An exclusive lock on a whole file, which belongs to the calling process and ends with it: a child that the
/// holder forks does not hold it, nor keep it after the holder's death. It keeps out every other process, and
/// in this process every other thread's FileLock on the same file, whichever descriptor each one uses. It is
/// not recursive: a thread that takes a file that it already holds waits for ever.
///
/// The system ends such a lock as soon as the process closes any descriptor of the file. So each descriptor
/// of a file that is locked this way belongs to a LockableFile, and the file is opened in no other way.
class FileLock {
public:
    /// Waits for the lock, on a descriptor of a LockableFile, which stays open while this lives. Check the
    /// result.
    explicit FileLock(int descriptor);
    FileLock(FileLock&& other) noexcept
        : mDescriptor(std::exchange(other.mDescriptor, -1)), mFile(other.mFile) {}
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

    explicit operator bool() const { return mDescriptor >= 0; }

    /// Tells files apart in the process's table of locks.
    struct FileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;

        bool operator<(const FileId& other) const {
            return std::tie(device, inode) < std::tie(other.device, other.inode);
        }
    };

private:
    int mDescriptor = -1; ///< Negative when the lock is not held.
    FileId mFile;
};

/// Owns a descriptor of a file that FileLock locks, and closes it without ending a lock: while a thread of
/// this process holds the file, the descriptor stays open until that lock ends. Negative means none.
class LockableFile {
public:
    LockableFile() = default;
    explicit LockableFile(int descriptor) : mDescriptor(descriptor) {}
    LockableFile(LockableFile&& other) noexcept : mDescriptor(std::exchange(other.mDescriptor, -1)) {}
    LockableFile& operator=(LockableFile&&) = delete;
    /// Leaves `errno` as it was.
    ~LockableFile();

    int Get() const { return mDescriptor; }
    explicit operator bool() const { return mDescriptor >= 0; }

private:
    int mDescriptor = -1;
};

} // namespace Zorv::Platform
