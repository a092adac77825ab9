#include "ZorvPlatform/ProcessTable.h"

#include "ZorvPlatform/Descriptor.h"
#include "ZorvPlatform/Linux/LineReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

std::string ProcessFile(pid_t id, const char* name) {
    return "/proc/" + std::to_string(id) + "/" + name;
}

std::string ReadExecutableLink(const std::string& link) {
    std::error_code error;
    std::string path = std::filesystem::read_symlink(link, error);

    // The kernel appends this to an unlinked executable, but a file may also really be named so.
    constexpr std::string_view kUnlinked = " (deleted)";
    if (path.ends_with(kUnlinked) && !std::filesystem::equivalent(link, path, error))
        path.resize(path.size() - kUnlinked.size());
    return path;
}

} // namespace

std::optional<ProcessEntry> FindProcess(pid_t id) {
    const UniqueDescriptor file(open(ProcessFile(id, "stat").c_str(), O_RDONLY | O_CLOEXEC));
    char text[1024] = {};
    if (!file || read(file.Get(), text, sizeof text - 1) <= 0)
        return std::nullopt;

    // "id (name) state parent ...": the name may itself hold blanks and parentheses.
    const char* nameEnd = std::strrchr(text, ')');
    char state = 0;
    pid_t parentId = 0;
    long long startTicks = 0;
    constexpr char kFields[] =
        ") %c %d %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %lld";
    if (!nameEnd || std::sscanf(nameEnd, kFields, &state, &parentId, &startTicks) != 3)
        return std::nullopt;
    const std::chrono::microseconds startTime(startTicks * std::micro::den / sysconf(_SC_CLK_TCK));
    return ProcessEntry{id, parentId, state == 'Z' || state == 'X', startTime};
}

std::optional<std::vector<ProcessEntry>> ListProcesses() {
    std::vector<ProcessEntry> entries;
    // Not std::filesystem's iterator, which ends the process when one of its allocations fails.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir("/proc"), closedir);
    if (!listing)
        return std::nullopt;
    const auto next = [&] {
        errno = 0;
        return readdir(listing.get());
    };
    while (const dirent* item = next()) {
        const pid_t id = std::atoi(item->d_name);
        if (const auto entry = id > 0 ? FindProcess(id) : std::nullopt)
            entries.push_back(*entry);
    }
    if (errno != 0 || entries.empty())
        return std::nullopt;
    return entries;
}

std::string ExecutablePathOf(pid_t id) {
    return ReadExecutableLink(ProcessFile(id, "exe"));
}

std::string OwnExecutablePath() {
    return ReadExecutableLink("/proc/self/exe");
}

bool IsBeingTraced() {
    LineReader status("/proc/self/status");
    const std::string_view tracer = status.FindValue("TracerPid");
    return !tracer.empty() && tracer != "0";
}

} // namespace Zorv::Platform
