#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Zorv::Platform {

struct ProcessEntry {
    pid_t id = 0;
    pid_t parentId = 0;
    /// Ended, but not yet collected by its parent.
    bool hasEnded = false;
    /// Since the machine started. It tells apart two processes that had the same id.
    std::chrono::microseconds startTime{};
};

/// Empty when there is no such process.
std::optional<ProcessEntry> FindProcess(pid_t id);

/// Every process that the caller may see; empty when the table cannot be read.
std::optional<std::vector<ProcessEntry>> ListProcesses();

/// The resolved path that a process was started from, also when that file has since been replaced or
/// deleted. Empty when the caller may not know it.
std::string ExecutablePathOf(pid_t id);
std::string OwnExecutablePath();

/// Whether a debugger or another tracer is attached to this process.
bool IsBeingTraced();

} // namespace Zorv::Platform
