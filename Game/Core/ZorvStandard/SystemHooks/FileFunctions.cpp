#include "ZorvStandard/SystemHooks/FileFunctions.h"

#include "ZorvPlatform/FileCopy.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/FileReplacement.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <new>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Zorv {
namespace {

constexpr mode_t kAllPermissions = 0777;
constexpr mode_t kReadWritePermissions = 0666;

/// 0 for a path that does not exist.
mode_t ModeOf(const char* path) {
    struct stat status {};
    return path && stat(path, &status) == 0 ? status.st_mode : 0;
}

/// Copies `path` with forward slashes. False, with `errno`, when it is null or does not fit.
bool ToSystemPath(char (&out)[kMaxPath], const char* path) {
    if (!path || !CopyWhole(out, kMaxPath, path)) {
        errno = path ? ENAMETOOLONG : EINVAL;
        return false;
    }
    ToForwardSlashes(out, out);
    return true;
}

bool PrepareDirectoryOf(const char* path) {
    char directory[kMaxPath];
    if (!std_splitpath(path, nullptr, 0, directory, sizeof directory, nullptr, 0, nullptr, 0))
        return false;
    if (IsDirectory(directory))
        return access(directory, R_OK | W_OK | X_OK) == 0 || AddPermissions(directory, kAllPermissions);
    // std_mkdir_tree would accept a file in the way, and change its mode.
    return ModeOf(directory) == 0 && std_mkdir_tree(directory);
}

/// The flags of `open` for a mode of `fopen`, or -1 for a mode that it does not take.
int OpenFlagsOf(const char* mode) {
    if (!mode || !*mode)
        return -1;
    const std::string_view options(mode + 1);
    const int access = options.find('+') != std::string_view::npos ? O_RDWR : 0;
    const int flags = O_CLOEXEC | (options.find('x') != std::string_view::npos ? O_EXCL : 0);
    switch (mode[0]) {
    case 'r':
        return flags | (access ? access : O_RDONLY);
    case 'w':
        return flags | (access ? access : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return flags | (access ? access : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

/// The path less what only repeats the name before it: slashes at its end, and "." after a slash. With them,
/// the system would take a link for the directory that it leads to. Null for null; a path that does not fit
/// `buffer` is returned as it is.
const char* WithoutTrailingSlashesAndDots(const char* path, char (&buffer)[PATH_MAX]) {
    const std::string_view whole = OrEmpty(path);
    std::string_view name = whole;
    while (true) {
        const std::size_t length = name.find_last_not_of('/') + 1;
        if (length == 0)
            break;
        name = name.substr(0, length);
        if (name.size() < 2 || !name.ends_with("/."))
            break;
        name.remove_suffix(1);
    }
    if (!path || name.empty() || name.size() == whole.size() || !CopyWhole(buffer, PATH_MAX, name))
        return path;
    return buffer;
}

/// How often the name is looked at before the call gives up: a new file is created exclusively, and a file
/// that another one replaced between the look and the open is looked at again.
constexpr int kOpenAttempts = 3;

/// False, with `errno`, for anything but a regular file.
bool IsRegular(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return true;
    errno = S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
    return false;
}

bool IsSameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

/// std_copyfile, but a failed allocation throws.
bool CopyFile(const char* src, const char* dest, bool failIfExists) {
    char target[kMaxPath];
    if (!src || !ToSystemPath(target, dest) || (failIfExists && IsFileOrDirectory(target)))
        return false;

    struct stat status {};
    const Platform::UniqueDescriptor source = OpenRegularDescriptor(src, O_RDONLY, &status);
    if (!source || !PrepareDirectoryOf(target))
        return false;
    if (IsDirectory(target) && !std_makepath(target, sizeof target, nullptr, target,
                                             GetFileNameWithSuffix(src, nullptr).c_str(), nullptr))
        return false;
    if (struct stat existing{}; stat(target, &existing) == 0 && IsSameFile(status, existing))
        return false;

    FileReplacement replacement;
    return replacement.Begin(target, S_IRUSR | S_IWUSR) &&
           Platform::CopyFileContents(source.Get(), replacement.GetDescriptor()) && replacement.Commit();
}

} // namespace

bool IsDirectory(const char* path) {
    return (ModeOf(path) & S_IFDIR) != 0;
}

bool IsFile(const char* path) {
    return (ModeOf(path) & S_IFREG) != 0;
}

bool IsFileOrDirectory(const char* path) {
    return (ModeOf(path) & (S_IFDIR | S_IFREG)) != 0;
}

int GetFileSize(const char* path) {
    struct stat status {};
    if (!path || stat(path, &status) != 0 || !(status.st_mode & S_IFREG) || status.st_size > INT_MAX)
        return -1;
    return static_cast<int>(status.st_size);
}

bool std_access(const char* path, int mode) {
    const bool read = mode == kAccessRead || mode == kAccessReadWrite;
    const bool write = mode == kAccessWrite || mode == kAccessReadWrite;
    char systemPath[kMaxPath];
    return ToSystemPath(systemPath, path) &&
           access(systemPath, F_OK | (read ? R_OK : 0) | (write ? W_OK : 0)) == 0;
}

int std_stat(const char* path, struct stat* out) {
    return stat(path, out);
}

bool std_statvfs(const char* path, uint32* blockSize, uint32* freeBlocks, uint32* totalBlocks) {
    struct statvfs volume {};
    if (statvfs(path, &volume) != 0)
        return false;
    int shift = 0;
    while (volume.f_blocks >> shift > UINT32_MAX)
        ++shift;
    if (blockSize)
        *blockSize = static_cast<uint32>(volume.f_frsize << shift);
    if (freeBlocks)
        *freeBlocks = static_cast<uint32>(volume.f_bfree >> shift);
    if (totalBlocks)
        *totalBlocks = static_cast<uint32>(volume.f_blocks >> shift);
    return true;
}

bool std_mkdir(const char* path) {
    return (mkdir(path, kAllPermissions) == 0 || errno == EEXIST) && AddPermissions(path, kAllPermissions);
}

bool std_mkdir_tree(const char* path) {
    ZORV_ASSERT(path);
    char copy[kMaxPath];
    return ToSystemPath(copy, path) && MakeDirectoryRecursive(copy, copy + std_strlen(copy));
}

bool MakeDirectoryRecursive(char* path, char* end) {
    if (end == path || IsDirectory(path))
        return true;
    const std::size_t position = std::string_view(path, end).find_last_of(kPathSeparators);
    if (position != std::string_view::npos) {
        const char separator = std::exchange(path[position], '\0');
        if (!MakeDirectoryRecursive(path, path + position))
            return false;
        path[position] = separator;
    }
    return std_mkdir(path);
}

bool std_rmdir(const char* path) {
    return rmdir(path) == 0;
}

bool std_chmod(const char* path, int mode) {
    return chmod(path, static_cast<mode_t>(mode)) == 0;
}

bool std_chdir(const char* path) {
    return chdir(path) == 0;
}

bool std_rename(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}

bool std_getcwd(uint_size size, char* buffer) {
    return buffer && getcwd(buffer, size) != nullptr;
}

char* std_realpath(const char* path, char* resolved) {
    if (!resolved)
        return realpath(path, nullptr);
    // The system's limit for paths is larger than our buffers.
    char full[PATH_MAX];
    if (!realpath(path, full))
        return nullptr;
    if (CopyWhole(resolved, kMaxPath, full))
        return resolved;
    errno = ENAMETOOLONG;
    return nullptr;
}

bool AddPermissions(const char* path, mode_t bits) {
    const mode_t mode = ModeOf(path);
    return mode != 0 && ((mode & bits) == bits || chmod(path, (mode & ~S_IFMT) | bits) == 0);
}

bool MakeWritable(const char* path) {
    return IsFileOrDirectory(path) && AddPermissions(path, kReadWritePermissions);
}

bool EndsInDotOrDotDot(std::string_view path) {
    path.remove_suffix(path.size() - (path.find_last_not_of('/') + 1));
    const std::string_view last = path.substr(path.find_last_of('/') + 1);
    return last == "." || last == "..";
}

bool DeletePath(const char* path) {
    return !IsFileOrDirectory(path) || std::remove(path) == 0;
}

bool ForceDeletePath(const char* path) {
    char buffer[PATH_MAX];
    const char* name = WithoutTrailingSlashesAndDots(path, buffer);
    struct stat status {};
    if (name && lstat(name, &status) == 0 && S_ISLNK(status.st_mode))
        return unlink(name) == 0;
    if (!IsFileOrDirectory(path))
        return true;
    // What "." or ".." ends in has no name of its own here and cannot be removed, and making it writable
    // first would widen whatever the path leads to, maybe through a link.
    if (EndsInDotOrDotDot(path))
        return false;
    // The name itself, never what a link put there meanwhile leads to, is made writable.
    if (lstat(name, &status) != 0 || !(status.st_mode & (S_IFDIR | S_IFREG)))
        return false;
    const mode_t permissions = status.st_mode & ~S_IFMT;
    if ((permissions & kReadWritePermissions) != kReadWritePermissions &&
        fchmodat(AT_FDCWD, name, permissions | kReadWritePermissions, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return DeletePath(path);
}

bool std_copyfile(const char* src, const char* dest, bool failIfExists) {
    try {
        return CopyFile(src, dest, failIfExists);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

void FileCloser::operator()(FILE* file) const {
    const Platform::CancellationGuard noCancellation;
    std::fclose(file);
}

FILE* std_fopen(const char* path, const char* mode) {
    char systemPath[kMaxPath];
    return ToSystemPath(systemPath, path) ? std::fopen(systemPath, mode) : nullptr;
}

FILE* OpenRegularFile(const char* path, const char* mode, struct stat* status) {
    const int flags = OpenFlagsOf(mode);
    char systemPath[kMaxPath];
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    if (!ToSystemPath(systemPath, path))
        return nullptr;
    Platform::UniqueDescriptor file = OpenRegularDescriptor(systemPath, flags, status);
    // As fopen does, an appending stream that cannot read starts at the end.
    if (!file ||
        ((flags & (O_APPEND | O_ACCMODE)) == (O_APPEND | O_WRONLY) && lseek(file.Get(), 0, SEEK_END) < 0))
        return nullptr;
    FILE* stream = fdopen(file.Get(), mode);
    if (stream)
        file.Release();
    return stream;
}

Platform::UniqueDescriptor OpenRegularDescriptor(const char* path, int flags, struct stat* status) {
    return OpenRegularDescriptorAt(AT_FDCWD, path, flags, status);
}

Platform::UniqueDescriptor OpenRegularDescriptorAt(int directory, const char* path, int flags,
                                                   struct stat* status) {
    struct stat own {};
    struct stat& info = status ? *status : own;
    if (!path) {
        errno = EINVAL;
        return {};
    }
    flags |= O_CLOEXEC;
    const bool creates = (flags & O_CREAT) != 0;
    const bool exclusive = creates && (flags & O_EXCL) != 0;
    for (int attempt = 1;; ++attempt) {
        const bool lastAttempt = attempt == kOpenAttempts;
        // The look opens nothing, so a FIFO's or a device's open never runs for what it finds.
        struct stat seen {};
        const bool found =
            !exclusive && fstatat(directory, path, &seen, flags & O_NOFOLLOW ? AT_SYMLINK_NOFOLLOW : 0) == 0;
        if (found ? !IsRegular(seen) : !exclusive && (errno != ENOENT || !creates))
            return {};
        // Should a FIFO or a device take the name before the open, it is opened without waiting, and then
        // refused. Where nothing had the name, the new file is created exclusively, so that what takes the
        // name meanwhile is looked at instead; a dangling symbolic link fails each exclusive creation, so the
        // last attempt follows it, as fopen does.
        const int creation = !found && (exclusive || !lastAttempt) ? O_EXCL : 0;
        Platform::UniqueDescriptor file(
            openat(directory, path, flags | creation | O_NONBLOCK, kReadWritePermissions));
        if (!file && errno == EEXIST && !exclusive && !lastAttempt)
            continue;
        if (!file || fstat(file.Get(), &info) != 0 || !IsRegular(info))
            return {};
        if (found && !IsSameFile(seen, info)) {
            // Another regular file took the name, as a replacement by renaming does.
            if (lastAttempt) {
                errno = EAGAIN;
                return {};
            }
            continue;
        }
        // The status flags are known, so they are set without being read first.
        if (fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return {};
        return file;
    }
}

template <typename Byte>
bool ReadRegularFile(const char* path, std::vector<Byte>& out) {
    char systemPath[kMaxPath];
    struct stat status {};
    if (!ToSystemPath(systemPath, path))
        return false;
    const Platform::UniqueDescriptor file = OpenRegularDescriptor(systemPath, O_RDONLY, &status);
    if (!file)
        return false;
    if (status.st_size > INT_MAX) {
        errno = EFBIG;
        return false;
    }
    out.resize(static_cast<std::size_t>(status.st_size));
    return Platform::ReadAll(file.Get(), out.data(), out.size());
}

template bool ReadRegularFile(const char* path, std::vector<char>& out);
template bool ReadRegularFile(const char* path, std::vector<uint8>& out);

int std_fprintf(FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vfprintf(file, format, args);
    va_end(args);
    return result;
}

} // namespace Zorv
