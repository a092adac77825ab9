#include "ZorvPlatform/FileCopy.h"

#include "ZorvPlatform/Descriptor.h"
#include "ZorvPlatform/RetryInterrupted.h"

#include <cstring>
#include <vector>

#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

bool CopyData(int source, int destination) {
    constexpr std::size_t kKernelStep = 1 << 30;
    while (copy_file_range(source, nullptr, destination, nullptr, kKernelStep, 0) > 0) {
    }

    // The kernel refuses some pairs of volumes and reports some synthetic files as empty. Reading on
    // from where it stopped covers both, and meets a real error again.
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t count = RetryInterrupted([&] { return read(source, buffer.data(), buffer.size()); });
        if (count <= 0)
            return count == 0;
        if (!WriteAll(destination, {buffer.data(), static_cast<std::size_t>(count)}))
            return false;
    }
}

void CopyExtendedAttributes(int source, int destination) {
    std::vector<char> names(XATTR_LIST_MAX);
    std::vector<char> value(XATTR_SIZE_MAX);
    const ssize_t length = flistxattr(source, names.data(), names.size());
    for (ssize_t offset = 0; offset < length;) {
        const char* name = names.data() + offset;
        if (const ssize_t size = fgetxattr(source, name, value.data(), value.size()); size >= 0)
            fsetxattr(destination, name, value.data(), static_cast<std::size_t>(size), 0);
        offset += static_cast<ssize_t>(std::strlen(name)) + 1;
    }
}

} // namespace

bool CopyFileContents(int source, int destination) {
    struct stat status {};
    if (fstat(source, &status) != 0 || !CopyData(source, destination))
        return false;
    CopyExtendedAttributes(source, destination);
    const timespec times[] = {status.st_atim, status.st_mtim};
    return fchmod(destination, status.st_mode & ACCESSPERMS) == 0 && futimens(destination, times) == 0;
}

} // namespace Zorv::Platform
