/*
 * Answers two questions through the C library's own extensions: how many bytes a heap block can
 * really hold, and what an error number means, as text cut to the caller's buffer.
 */
#include "ZorvPlatform/CLibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <malloc.h>

namespace Zorv::Platform {

std::size_t UsableBlockSize(void* block) {
    return malloc_usable_size(block);
}

int DescribeError(int error, char* buffer, std::size_t size) {
    const char* text = strerrordesc_np(error);
    if (!text) {
        std::snprintf(buffer, size, "Unknown error %d", error);
        return EINVAL;
    }
    return static_cast<std::size_t>(std::snprintf(buffer, size, "%s", text)) < size ? 0 : ERANGE;
}

} // namespace Zorv::Platform
