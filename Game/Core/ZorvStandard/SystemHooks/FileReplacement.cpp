#include "ZorvStandard/SystemHooks/FileReplacement.h"

#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorv {
namespace {

/// Where a write to `path` would land, also through a link whose target does not exist yet. On a cycle the
/// result is still a link.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    constexpr int kMaxLinks = 40;
    std::error_code error;
    for (int i = 0; i < kMaxLinks; ++i) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = path.parent_path() / target;
    }
    return path;
}

constexpr std::string_view kTemporaryPrefix = ".zorv-";
constexpr std::string_view kTemporarySuffix = ".tmp";

/// Whether Begin could have given that name: ".zorv-<process id>-<serial>.tmp".
bool IsTemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return false;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const std::size_t dash = name.find('-');
    const auto isNumber = [](std::string_view text) {
        return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && isNumber(name.substr(0, dash)) &&
           isNumber(name.substr(dash + 1));
}

/// The lock that a writer holds on its temporary file for as long as the file has that name. Whoever takes
/// it first owns the file: a writer that comes second gives the file up, a sweep that comes second leaves it.
bool Claim(int descriptor) {
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

/// Whether `path` still names the file open at `descriptor`; else false with ENOENT when the name is gone or
/// names another file. Once the writer holds its lock, no sweep can remove the name any more, but one may
/// have done so before, and then another process may have made a file of that name.
bool StillNamed(int descriptor, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    if (fstat(descriptor, &opened) != 0 || lstat(path.c_str(), &named) != 0)
        return false;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        return true;
    errno = ENOENT;
    return false;
}

/// Removes the temporary files beside `target` that no writer holds, as a writer that was killed leaves them.
/// It runs after the new file is in place, so it allocates nothing and cannot fail the write.
void RemoveAbandonedTemporaries(const std::string& target) noexcept {
    char folder[PATH_MAX] = ".";
    if (const std::size_t slash = target.rfind('/'); slash != std::string::npos) {
        if (slash + 1 >= sizeof folder)
            return;
        // The root keeps its slash.
        const std::size_t length = slash == 0 ? 1 : slash;
        target.copy(folder, length);
        folder[length] = '\0';
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder), closedir);
    if (!listing)
        return;
    const int directory = dirfd(listing.get());
    // Removing the entry just read does not disturb the listing.
    while (const dirent* entry = readdir(listing.get())) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        // Looked at first, and a link not followed, so that a FIFO or a device that has that name at the look
        // is never opened: its open could let a process waiting at its other end go.
        struct stat opened {};
        struct stat named {};
        const Platform::UniqueDescriptor file =
            OpenRegularDescriptorAt(directory, entry->d_name, O_RDONLY | O_NOFOLLOW, &opened);
        if (file && Claim(file.Get()) &&
            fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            unlinkat(directory, entry->d_name, 0);
    }
}

} // namespace

FileReplacement::~FileReplacement() {
    if (!mTemporaryPath.empty() && IsOwn())
        unlink(mTemporaryPath.c_str());
}

bool FileReplacement::Begin(const char* path, mode_t newFileMode) {
    mOwner = getpid();
    const std::filesystem::path target = FollowLinks(path);
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return false;
    mTargetPath = target;

    static std::atomic<unsigned> serial = 0;
    std::string temporary;
    for (;;) {
        temporary = target.parent_path() / StringPrintf(".zorv-%d-%u.tmp", getpid(), serial++);
        mFile.Reset(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         exists ? S_IRUSR | S_IWUSR : newFileMode));
        if (!mFile && errno != EEXIST)
            return false;
        // Where the volume has no such locks, no sweep can take the file either.
        if (mFile && (Claim(mFile.Get()) || errno != EWOULDBLOCK)) {
            if (StillNamed(mFile.Get(), temporary))
                break;
            if (errno != ENOENT)
                return false;
        }
        // Else another writer's sweep took the new file for abandoned before it was locked: it removes the
        // name now, or has already, and the rename would find nothing.
    }
    mTemporaryPath = std::move(temporary);

    if (!exists)
        return true;
    // Only a privileged caller can give a file away; anyone else becomes its owner.
    if (fchown(mFile.Get(), old.st_uid, old.st_gid) != 0)
        old.st_mode &= ~(S_ISUID | S_ISGID);
    return fchmod(mFile.Get(), old.st_mode & ~S_IFMT) == 0;
}

bool FileReplacement::TakeTurn() {
    const std::string folder = std::filesystem::path(mTargetPath).parent_path();
    return IsOwn() && mTurn.Take(folder.empty() ? "." : folder.c_str());
}

bool FileReplacement::Commit() {
    const bool inTurn = mTurn.IsTaken() || TakeTurn();
    // Asked after the last allocation before the rename, which a memory hook could fork from.
    if (!IsOwn()) {
        // The parent's file, which the parent's copy of this writer still puts in place or removes.
        mTemporaryPath.clear();
        return false;
    }
    // A second descriptor keeps the lock after the close, which reports the errors of some volumes, until the
    // file has its final name.
    const Platform::UniqueDescriptor claim(fcntl(mFile.Get(), F_DUPFD_CLOEXEC, 0));
    if (!inTurn || !claim || fsync(mFile.Get()) != 0 || close(mFile.Release()) != 0 ||
        rename(mTemporaryPath.c_str(), mTargetPath.c_str()) != 0) {
        // Removed while still held: once the lock goes, a sweep may remove the name and another process that
        // has the same id, in another namespace, may make a file of that name.
        unlink(mTemporaryPath.c_str());
        mTemporaryPath.clear();
        mTurn.Release();
        return false;
    }
    mTurn.Release();
    mTemporaryPath.clear();
    RemoveAbandonedTemporaries(mTargetPath);
    return true;
}

} // namespace Zorv
