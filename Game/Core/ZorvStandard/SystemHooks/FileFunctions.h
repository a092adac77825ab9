#pragma once

#include "ZorvPlatform/Descriptor.h"
#include "ZorvStandard/SystemHooks/PathFunctions.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

// Files and directories. A `std_` function without a comment behaves as the C function of the same stem,
// with true for success where it returns a bool. Nothing here logs, and any thread may call.

namespace Zorv {

// Modes of std_access. Any other value tests existence.
inline constexpr int kAccessExists = 0;
inline constexpr int kAccessWrite = 2;
inline constexpr int kAccessRead = 4;
inline constexpr int kAccessReadWrite = 6;

// These three follow symbolic links and test single bits of the mode, not the file type: a block device
// counts as a directory, a socket as both, a FIFO or character device as neither.
bool IsDirectory(const char* path);
bool IsFile(const char* path);
bool IsFileOrDirectory(const char* path);

/// -1 for what is not a file, and for a size that does not fit.
int GetFileSize(const char* path);

/// Takes backslashes as separators. False for a path of kMaxPath characters or more.
bool std_access(const char* path, int mode);
int std_stat(const char* path, struct stat* out);
/// For a volume of more than 2^32 blocks, the blocks reported are larger and fewer. Outputs may be null.
bool std_statvfs(const char* path, uint32* blockSize, uint32* freeBlocks, uint32* totalBlocks);

/// Creates the directory, or accepts whatever has that name, and widens its permissions to 0777.
bool std_mkdir(const char* path);
/// std_mkdir for each level that is not yet a directory. Takes backslashes as separators. Asserts `path`.
bool std_mkdir_tree(const char* path);
/// std_mkdir_tree on a writable text whose terminator is at `end`. A failure may leave the text cut.
bool MakeDirectoryRecursive(char* path, char* end);

bool std_rmdir(const char* path);
bool std_chmod(const char* path, int mode);
bool std_chdir(const char* path);
bool std_rename(const char* from, const char* to);
bool std_getcwd(uint_size size, char* buffer);
/// `resolved` has room for kMaxPath bytes, or is null for a result to be released with SystemFree.
char* std_realpath(const char* path, char* resolved);

/// Gives the path those of the permission `bits` that it lacks. False when it does not exist.
bool AddPermissions(const char* path, mode_t bits);
/// Adds the permissions 0666 to a file or directory.
bool MakeWritable(const char* path);

/// Whether the last part of the path, less the slashes at its end, is "." or "..": such a path names no
/// entry of its own that could be removed.
bool EndsInDotOrDotDot(std::string_view path);
/// Removes a file or an empty directory. True, doing nothing, for what is neither or does not exist.
bool DeletePath(const char* path);
/// MakeWritable, then DeletePath, but nothing is widened through a symbolic link: a link is removed and its
/// target left alone, also when slashes or "/." follow its name. Any other path that ends in "." or ".."
/// names nothing that could be removed: false, and nothing changes.
bool ForceDeletePath(const char* path);

/// Copies a regular file with its permissions, times and attributes to `dest`, or into it when that is a
/// directory, creating missing directories. After a failure, also for want of memory, an existing
/// destination is as it was.
bool std_copyfile(const char* src, const char* dest, bool failIfExists);

// Streams.

struct FileCloser {
    void operator()(FILE* file) const;
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

/// Takes backslashes as separators. Null for a path of kMaxPath characters or more.
FILE* std_fopen(const char* path, const char* mode);
/// std_fopen for a regular file alone, as OpenRegularDescriptor opens it. The file's status goes to
/// `status` when that is not null. The stream does not pass to child processes.
FILE* OpenRegularFile(const char* path, const char* mode, struct stat* status = nullptr);
/// `open` with `flags` (O_CREAT with the permissions 0666 less the umask) for a regular file alone. The name
/// is looked at first, and anything else, such as a FIFO or a device, is refused at once with ENXIO (EISDIR
/// for a directory) and is not opened, so a process waiting at the other end of a FIFO goes on waiting. The
/// open does not wait, and what it opened is refused unless it is the regular file that the look saw. So a
/// FIFO or a device that takes the name between the look and the open is opened and refused at once, and a
/// peer waiting at its other end may be let go by that open; nothing is read or written through it. A
/// regular file that replaces the one looked at is looked at in its turn. The descriptor blocks and does not
/// pass to child processes. The file's status goes to `status` when that is not null. The path is taken as
/// it is.
Platform::UniqueDescriptor OpenRegularDescriptor(const char* path, int flags, struct stat* status = nullptr);
/// OpenRegularDescriptor for `path` relative to the open `directory`, or AT_FDCWD. With O_NOFOLLOW in
/// `flags`, a last symbolic link is refused, not followed.
Platform::UniqueDescriptor OpenRegularDescriptorAt(int directory, const char* path, int flags,
                                                   struct stat* status = nullptr);
/// Reads the regular file that `path` names (backslashes taken as separators), opened as
/// OpenRegularDescriptor opens it, into `out`: the bytes that it held at the open, so that a file which grows
/// meanwhile still ends. False, with `errno`, when it cannot be opened, holds more than INT_MAX bytes or ends
/// early. For `char` and `uint8`.
template <typename Byte>
bool ReadRegularFile(const char* path, std::vector<Byte>& out);

inline FILE* std_fopen_static(const char* path, const char* mode) {
    return std_fopen(path, mode);
}

inline int std_fclose(FILE* file) {
    return std::fclose(file);
}
inline uint_size std_fread(void* buffer, uint_size size, uint_size count, FILE* file) {
    return static_cast<uint_size>(std::fread(buffer, size, count, file));
}
inline uint_size std_fwrite(const void* buffer, uint_size size, uint_size count, FILE* file) {
    return static_cast<uint_size>(std::fwrite(buffer, size, count, file));
}
inline int std_fputs(const char* text, FILE* file) {
    return std::fputs(text, file);
}
inline int std_fputc(char c, FILE* file) {
    return std::fputc(c, file);
}
ZORV_PRINTF(2, 3) int std_fprintf(FILE* file, const char* format, ...);
inline char* std_fgets(char* buffer, int size, FILE* file) {
    return std::fgets(buffer, size, file);
}
inline int std_fseek(FILE* file, long offset, int whence) {
    return std::fseek(file, offset, whence);
}
inline long std_ftell(FILE* file) {
    return std::ftell(file);
}
inline int std_feof(FILE* file) {
    return std::feof(file);
}
inline int std_ferror(FILE* file) {
    return std::ferror(file);
}
inline int std_fflush(FILE* file) {
    return std::fflush(file);
}

} // namespace Zorv
