#include "ZorvStandard/SystemHooks/FileReplacement.h"

#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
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

} // namespace

FileReplacement::~FileReplacement() {
    if (!mTemporaryPath.empty())
        unlink(mTemporaryPath.c_str());
}

bool FileReplacement::Begin(const char* path, mode_t newFileMode) {
    const std::filesystem::path target = FollowLinks(path);
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return false;
    mTargetPath = target;

    static std::atomic<unsigned> serial = 0;
    std::string temporary;
    do {
        temporary = target.parent_path() / StringPrintf(".zorv-%d-%u.tmp", getpid(), serial++);
        mFile.Reset(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         exists ? S_IRUSR | S_IWUSR : newFileMode));
    } while (!mFile && errno == EEXIST);
    if (!mFile)
        return false;
    mTemporaryPath = std::move(temporary);

    if (!exists)
        return true;
    // Only a privileged caller can give a file away; anyone else becomes its owner.
    if (fchown(mFile.Get(), old.st_uid, old.st_gid) != 0)
        old.st_mode &= ~(S_ISUID | S_ISGID);
    return fchmod(mFile.Get(), old.st_mode & ~S_IFMT) == 0;
}

bool FileReplacement::Commit() {
    if (fsync(mFile.Get()) != 0 || close(mFile.Release()) != 0 ||
        rename(mTemporaryPath.c_str(), mTargetPath.c_str()) != 0)
        return false;
    mTemporaryPath.clear();
    return true;
}

} // namespace Zorv
