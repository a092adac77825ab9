/*
 * Gives tests short file helpers over std::filesystem and streams, and two functions that change
 * the calling process through system calls, throwing with errno if refused.
 */
#include "Support/Files.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace Zorv::Testing {

namespace fs = std::filesystem;

std::string Absolute(const std::string& path) {
    return fs::absolute(path);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // A failed open has already set failbit, so this line throws then, before anything is written.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    // Flushing here makes a failed write throw; the destructor would close the file without
    // reporting it.
    file << bytes << std::flush;
}

std::string ReadFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

unsigned PermissionsOf(const std::string& path) {
    return static_cast<unsigned>(fs::status(path).permissions());
}

int CountEntries(const std::string& directory) {
    return static_cast<int>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

std::string BuiltFile(const std::string& path) {
    // The first parent_path drops the program's name, the second its folder.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / path;
}

void LimitFileSize(std::size_t bytes) {
    // By default this signal kills the process; ignored, it lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::system_error(errno, std::generic_category(), "setrlimit");
}

void DropPrivileges() {
    constexpr uid_t kNobody = 65534;
    // setuid comes last because chown and setgid still need root.
    if (geteuid() == 0 && (chown(".", kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        throw std::system_error(errno, std::generic_category(), "setuid");
}

} // namespace Zorv::Testing
