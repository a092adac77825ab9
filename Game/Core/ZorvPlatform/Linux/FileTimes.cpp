#include "ZorvPlatform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Zorv::Platform {

std::optional<FileTimes> GetFileTimes(const char* path) {
    struct statx status {};
    if (!path || statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &status) != 0)
        return std::nullopt;
    const statx_timestamp& created = status.stx_mask & STATX_BTIME ? status.stx_btime : status.stx_mtime;
    return FileTimes{{created.tv_sec, created.tv_nsec}, {status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec}};
}

} // namespace Zorv::Platform
