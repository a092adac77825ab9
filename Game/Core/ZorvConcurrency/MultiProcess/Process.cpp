/*
 * Starts child processes, and waits for, kills or describes processes named by a handle or by a
 * bare id. Handle functions reach the child's record through ChildOf, where an empty handle yields
 * null. processWaitById looks for that record by id and falls back on waitpid when there is none.
 * processLaunch only checks and copies its arguments for processLaunchWithArgs, which does the
 * launching. The rest finds the paths of the running executable.
 */
#include "ZorvConcurrency/MultiProcess/Process.h"

#include "ZorvConcurrency/MultiProcess/Thread.h"
#include "ZorvPlatform/ProcessTable.h"
#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace Zorv {
namespace {

const Platform::ChildProcess* ChildOf(const ProcessHandle& process) {
    return process.IsValid() ? process.Get()->child.get() : nullptr;
}

int WaitForChild(const Platform::ChildProcess& child, uint32 timeoutMs) {
    return child.Wait(Platform::Deadline(timeoutMs)) ? kProcessEnded : kProcessRunning;
}

/// For a process that the host may have started by its own means.
int WaitForForeignChild(pid_t pid, uint32 timeoutMs) {
    if (timeoutMs == kWaitForever) {
        const pid_t ended = Platform::RetryInterrupted([&] { return waitpid(pid, nullptr, 0); });
        return ended == pid ? kProcessEnded : kProcessWaitFailed;
    }

    constexpr int kPollStepMs = 10;
    const Platform::Deadline deadline(timeoutMs);
    // waitpid gives 0 only while a child is running. For a process that is not a child it gives
    // -1, which ends the loop and so counts as ended.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.HasPassed())
            return kProcessRunning;
        // The last sleep is cut to what remains: a timeout of 25 ms sleeps for about 10, 10 and 5
        // ms.
        threadSleep(static_cast<uint32>(std::min(deadline.RemainingMs(), kPollStepMs)));
    }
    return kProcessEnded;
}

} // namespace

bool processLaunch(const char* path, const char* workingDirectory, int argc, const char** argv,
                   ProcessHandle* out) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        if (!argv || !argv[i]) {
            errno = EINVAL;
            return false;
        }
        args.emplace_back(argv[i]);
    }
    return processLaunchWithArgs(path, workingDirectory, args, out);
}

bool processLaunchWithArgs(const char* path, const char* workingDirectory,
                           const std::vector<std::string>& args, ProcessHandle* out) {
    if (!path && args.empty()) {
        errno = EINVAL;
        return false;
    }
    Platform::SpawnRequest request{path ? path : args.front(), args, Platform::CurrentEnvironment(),
                                   OrEmpty(workingDirectory)};
    if (!processMakeExecutable(request.path.c_str()))
        return false;
    // With a null path and the arguments "tool" and "-v", the child sees "tool", "tool", "-v".
    request.arguments.insert(request.arguments.begin(), request.path);
    // A process launched this way already passes the variable on, so it is added once down a chain
    // of launches.
    if (!std::getenv("zorv_launched"))
        request.environment.emplace_back("zorv_launched=true");

    // Allocated before the spawn, so that running out of memory here cannot leave a started child
    // without its record.
    auto impl = std::make_unique<ProcessHandleImpl>();
    impl->child = Platform::ChildProcess::Spawn(request);
    if (!impl->child)
        return false;
    if (out)
        out->ResetTo(impl.release());
    return true;
}

bool processIsRunning(const ProcessHandle& process) {
    return processWait(process, 0) == kProcessRunning;
}

bool processKill(const ProcessHandle& process) {
    const Platform::ChildProcess* child = ChildOf(process);
    return child && child->Kill();
}

int processWait(const ProcessHandle& process, uint32 timeoutMs) {
    const Platform::ChildProcess* child = ChildOf(process);
    return child ? WaitForChild(*child, timeoutMs) : kProcessEnded;
}

int processGetExitCode(const ProcessHandle& process, int& code) {
    code = -1;
    const Platform::ChildProcess* child = ChildOf(process);
    if (!child)
        return kProcessNoHandle;
    const std::optional<int> status = child->Wait(Platform::Deadline(0));
    code = status.value_or(-1);
    return status ? kProcessExitCodeKnown : kProcessRunning;
}

uint32 processGetId(const ProcessHandle& process) {
    const Platform::ChildProcess* child = ChildOf(process);
    return child ? static_cast<uint32>(child->Id()) : 0;
}

bool IsSingleProcessId(uint32 pid) {
    // 4294967295 becomes -1, by which kill means every process the caller may signal, and 0 means
    // the caller's own group.
    return static_cast<pid_t>(pid) > 0;
}

bool processKillById(uint32 pid) {
    return IsSingleProcessId(pid) && kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

int processWaitById(uint32 pid, uint32 timeoutMs) {
    if (!IsSingleProcessId(pid))
        return kProcessWaitFailed;
    if (timeoutMs == 0)
        return kProcessRunning;
    // Collecting one of our own children here would rob its handle of the exit code.
    const auto child = Platform::ChildProcess::Find(static_cast<pid_t>(pid));
    return child ? WaitForChild(*child, timeoutMs) : WaitForForeignChild(static_cast<pid_t>(pid), timeoutMs);
}

bool processIsApplicationRunning(uint32 pid) {
    const auto entry = Platform::FindProcess(static_cast<pid_t>(pid));
    // A process that has ended stays in the table until its parent collects it, so being listed is
    // not enough.
    return entry && !entry->hasEnded;
}

uint32 processGetCurrentId() {
    return static_cast<uint32>(getpid());
}

bool processGetExecutablePath(uint_size size, char* buffer) {
    return GetExecutableRealPath(size, buffer);
}

bool processGetExecutableName(uint_size size, char* buffer) {
    return GetExecutableFileName(size, buffer);
}

bool processGetExecutableDirectory(uint_size size, char* resolved) {
    const std::string directory = processGetHomeDirectory(Platform::OwnExecutablePath().c_str());
    return CopyWhole(resolved, size, directory) && !directory.empty();
}

std::string processGetHomeDirectory(const char* executable) {
    char buffer[kMaxPath];
    if (!GetPathDirectory(executable, buffer, sizeof buffer))
        return {};
    std::string directory = buffer;
    // The suffix brings no slash of its own, so the directory has to end in one:
    // "/Apps/Game.app/Contents/MacOS/" with it resolves to "/Apps".
    if (directory.find("Contents/MacOS") != std::string::npos)
        directory += "../../../";
    return OrEmpty(std_realpath(directory.c_str(), buffer));
}

bool processMakeExecutable(const char* file) {
    constexpr mode_t kReadAndExecuteForAll = 0555;
    return AddPermissions(file, kReadAndExecuteForAll);
}

} // namespace Zorv
