#pragma once

#include "ZorvPlatform/Deadline.h"

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Zorv::Platform {

struct SpawnRequest {
    /// A relative path is relative to the caller's working directory, not the child's.
    std::string path;
    /// The whole argument list, the program's name first.
    std::vector<std::string> arguments;
    /// "name=value" entries.
    std::vector<std::string> environment;
    /// Empty: the caller's.
    std::string workingDirectory;
};

/// A copy of the calling process's environment, as "name=value" entries.
std::vector<std::string> CurrentEnvironment();

/// A program started by this process. Any thread may call any function.
///
/// A thread of its own collects the child when it ends, so it never stays a zombie, whether or not anyone
/// still holds this object.
class ChildProcess {
public:
    /// The child inherits descriptors 0 to 2 only. It starts with no signal blocked and every signal at its
    /// default action, except the two that the C library reserves for its own threads (32 and 33), which it
    /// starts ignored; a program on that C library still installs its handlers for them when it needs them.
    /// Null, with `errno`, when it could not be started.
    static std::shared_ptr<ChildProcess> Spawn(const SpawnRequest& request);

    /// The child with that id, while it runs or someone holds its object; otherwise null.
    static std::shared_ptr<ChildProcess> Find(pid_t id);

    pid_t Id() const { return mId; }

    /// The exit code, or the number of the signal that ended the child, or -1 when the host collected
    /// the child first. Empty when it still runs at the deadline.
    std::optional<int> Wait(const Deadline& deadline) const;

    /// Sends SIGKILL; false when the child has ended. It never hits a later process with the same id.
    bool Kill() const;

private:
    static void* Collect(void* reference);

    pid_t mId = 0;
    mutable std::mutex mMutex;
    mutable std::condition_variable mEnded;
    std::optional<int> mStatus; ///< Guarded by mMutex.
};

} // namespace Zorv::Platform
