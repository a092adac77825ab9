/*
 * Launches programs with posix_spawn and follows each to its end on a detached thread. Spawn
 * starts the process, then its collector thread, and last enters the child in a registry, through
 * which Find gets it back by process id. The collector holds a shared reference, so the object
 * lives until the process has ended, even when the caller drops it. It publishes the status under
 * the object's mutex; Wait sleeps until then, and Kill checks it so as not to hit an id that has
 * passed to another process.
 */
#include "ZorvPlatform/ChildProcess.h"

#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/Threads.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

struct Registry {
    std::mutex mutex;
    // Weak, so that the registry keeps no ended child alive; each successful Spawn sweeps out the
    // expired entries.
    std::map<pid_t, std::weak_ptr<ChildProcess>> children; ///< Guarded by mutex.
};

Registry& GetRegistry() {
    // Never destroyed: other threads may still launch while the process exits.
    static Registry& registry = *new Registry;
    return registry;
}

// The pointers lead into `texts`, which must outlive the list and stay unchanged. The closing null
// marks the end for posix_spawn.
std::vector<char*> ToPointerList(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

/// Returns 0 or an error number.
int SpawnProcess(const SpawnRequest& request, pid_t& id) {
    std::error_code pathError;
    // Made absolute here because the child changes its directory before it executes the program,
    // and a relative path would then be looked up from there.
    const std::string path = std::filesystem::absolute(request.path, pathError);
    if (pathError)
        return pathError.value();
    const std::vector<char*> arguments = ToPointerList(request.arguments);
    const std::vector<char*> environment = ToPointerList(request.environment);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attributesOwner(
        &attributes, posix_spawnattr_destroy);
    // The child starts with no signal blocked and with default actions, whatever the launching
    // thread has set.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> actionsOwner(
        &actions, posix_spawn_file_actions_destroy);
    // The child keeps only descriptors 0 to 2.
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (error == 0 && !request.workingDirectory.empty())
        error = posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory.c_str());
    if (error == 0)
        error = posix_spawn(&id, path.c_str(), &actions, &attributes, arguments.data(), environment.data());
    return error;
}

} // namespace

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::shared_ptr<ChildProcess> ChildProcess::Spawn(const SpawnRequest& request) {
    auto child = std::make_shared<ChildProcess>();
    auto collectorReference = std::make_unique<std::shared_ptr<ChildProcess>>(child);
    if (const int error = SpawnProcess(request, child->mId)) {
        errno = error;
        return nullptr;
    }

    pthread_t collector;
    // Without a collector nobody would reap the process, so on failure it is killed and collected
    // here. On success the thread owns the reference, hence the release below.
    if (const int error = StartThread(collector, Collect, collectorReference.get())) {
        child->Kill();
        waitpid(child->mId, nullptr, 0);
        errno = error;
        return nullptr;
    }
    static_cast<void>(collectorReference.release());
    pthread_detach(collector);

    Registry& registry = GetRegistry();
    const std::scoped_lock lock(registry.mutex);
    std::erase_if(registry.children, [](const auto& entry) { return entry.second.expired(); });
    // Assigns instead of inserting, because the kernel may have given out an ended child's id
    // again.
    registry.children[child->mId] = child;
    return child;
}

std::shared_ptr<ChildProcess> ChildProcess::Find(pid_t id) {
    Registry& registry = GetRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto found = registry.children.find(id);
    return found == registry.children.end() ? nullptr : found->second.lock();
}

void* ChildProcess::Collect(void* reference) {
    const std::unique_ptr<std::shared_ptr<ChildProcess>> owner(
        static_cast<std::shared_ptr<ChildProcess>*>(reference));
    ChildProcess& child = **owner;
    SetCurrentThreadName("ChildCollector");

    // Wait without collecting: the id stays taken until Kill can see, under the lock, that it is over.
    siginfo_t ending{};
    const auto id = static_cast<id_t>(child.mId);
    RetryInterrupted([&] { return waitid(P_PID, id, &ending, WEXITED | WNOWAIT); });

    const std::scoped_lock lock(child.mMutex);
    // When waitid fails, si_pid is still 0 and the status becomes -1, so that waiters wake all the
    // same.
    const bool seen = ending.si_pid == child.mId;
    child.mStatus = seen ? ending.si_status : -1;
    if (seen)
        waitpid(child.mId, nullptr, WNOHANG);
    child.mEnded.notify_all();
    return nullptr;
}

std::optional<int> ChildProcess::Wait(const Deadline& deadline) const {
    std::unique_lock lock(mMutex);
    // The result can be dropped: at the deadline mStatus is simply still empty.
    deadline.Wait(mEnded, lock, [this] { return mStatus.has_value(); });
    return mStatus;
}

bool ChildProcess::Kill() const {
    const std::scoped_lock lock(mMutex);
    // While there is no status the collector has not reaped the process, so the id is still the
    // child's. Ids of 0 and below are kept out because `kill` takes them for whole groups.
    return !mStatus && mId > 0 && kill(mId, SIGKILL) == 0;
}

} // namespace Zorv::Platform
