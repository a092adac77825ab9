#pragma once

#include "ZorvPlatform/ChildProcess.h"
#include "ZorvStandard/Types.h"

#include <memory>
#include <string>
#include <vector>

// Starting, watching and killing processes. Nothing here logs. Timeouts are milliseconds, or kWaitForever.

namespace Zorv {

// Results of the waits and of processGetExitCode.
inline constexpr int kProcessExitCodeKnown = 0;
inline constexpr int kProcessWaitFailed = 0;
inline constexpr int kProcessNoHandle = 1;
inline constexpr int kProcessRunning = 2;
inline constexpr int kProcessEnded = 3;

struct ProcessHandleImpl {
    std::shared_ptr<Platform::ChildProcess> child;
};

/// The single owner of a launched child's record. Letting go of it does not stop the child, which is still
/// collected when it ends. Several threads may use one handle as long as none of them changes it.
class ProcessHandle {
public:
    ProcessHandle() = default;
    explicit ProcessHandle(ProcessHandleImpl* impl) : mImpl(impl) {}
    ProcessHandle& operator=(ProcessHandleImpl* impl) {
        ResetTo(impl);
        return *this;
    }

    bool IsValid() const { return mImpl != nullptr; }
    ProcessHandleImpl* Get() const { return mImpl.get(); }

    void Reset() { mImpl.reset(); }
    void ResetTo(ProcessHandleImpl* impl) {
        if (impl != Get())
            mImpl.reset(impl);
    }
    void MoveAssign(ProcessHandle& other) { ResetTo(other.mImpl.release()); }

private:
    std::unique_ptr<ProcessHandleImpl> mImpl;
};

/// Makes `path` executable and starts it. The child sees `path` and then the `argc` arguments, the caller's
/// environment with "zorv_launched" added when it is missing, and descriptors 0 to 2 only.
///
/// A null `path` means `argv[0]`, which stays an argument too; a relative one is relative to the caller's
/// working directory. `workingDirectory` and `out` may be null. A failure sets `errno` and leaves `out`
/// alone.
bool processLaunch(const char* path, const char* workingDirectory, int argc, const char** argv,
                   ProcessHandle* out);
bool processLaunchWithArgs(const char* path, const char* workingDirectory,
                           const std::vector<std::string>& args, ProcessHandle* out);

// An empty handle counts as a process that has ended.

bool processIsRunning(const ProcessHandle& process);
/// Whether SIGKILL was sent.
bool processKill(const ProcessHandle& process);
/// kProcessEnded or kProcessRunning.
int processWait(const ProcessHandle& process, uint32 timeoutMs);
/// kProcessExitCodeKnown with the exit code or the number of the fatal signal; else kProcessNoHandle or
/// kProcessRunning, with -1.
int processGetExitCode(const ProcessHandle& process, int& code);
/// 0 for an empty handle.
uint32 processGetId(const ProcessHandle& process);

/// False for 0 and for values that are negative as a `pid_t`: to the system those name whole groups of
/// processes, and no function here acts on them.
bool IsSingleProcessId(uint32 pid);

/// Whether SIGKILL was sent.
bool processKillById(uint32 pid);
/// Waits for a child and collects it: kProcessEnded or kProcessRunning, which is all that timeout 0 ever
/// says. What is not a child counts as ended, or without a limit as kProcessWaitFailed, as a group id always
/// does.
int processWaitById(uint32 pid, uint32 timeoutMs);
/// Whether that process exists and has not ended. This platform has no narrower notion of an application.
bool processIsApplicationRunning(uint32 pid);

// The calling process. False for a buffer that is null or too small.

uint32 processGetCurrentId();
bool processGetExecutablePath(uint_size size, char* buffer);
bool processGetExecutableName(uint_size size, char* buffer);
/// processGetHomeDirectory of the own executable.
bool processGetExecutableDirectory(uint_size size, char* resolved);

/// The resolved directory of `executable` or, for one in the "Contents/MacOS" of an application bundle, the
/// directory that holds the bundle. Empty when it does not exist.
std::string processGetHomeDirectory(const char* executable);

/// Adds the permissions 0555. False when the file does not exist or refuses them.
bool processMakeExecutable(const char* file);

} // namespace Zorv
