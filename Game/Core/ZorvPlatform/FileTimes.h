#pragma once

#include <ctime>
#include <optional>

namespace Zorv::Platform {

struct FileTimes {
    timespec created; ///< The same as `modified` on a volume that keeps no such time.
    timespec modified;
};

/// Follows symbolic links. Empty when the path cannot be examined.
std::optional<FileTimes> GetFileTimes(const char* path);

} // namespace Zorv::Platform
