#include "ZorvStandard/SystemHooks/FolderTurn.h"

#include "ZorvPlatform/RetryInterrupted.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace Zorv {

/// Every turn of the process from the open of its folder to its close, so that a forked child can close its
/// copies. The list is linked through the turns themselves: nothing is allocated while the mutex is held, so
/// a memory hook that forks cannot find it taken by its own thread.
struct FolderTurn::Registry {
    /// Held around each open and close of a turn's folder, and across a fork.
    std::mutex mutex;
    FolderTurn* first = nullptr;

    static Registry& Get() {
        // Never destroyed, since a thread may still let go of its turn while the process exits, and not on
        // the heap, where it would look like a leak to a host's memory hooks.
        alignas(Registry) static unsigned char storage[sizeof(Registry)];
        static Registry& registry = []() -> Registry& {
            auto* made = new (storage) Registry;
            pthread_atfork([] { Get().mutex.lock(); }, [] { Get().mutex.unlock(); }, CloseInChild);
            return *made;
        }();
        return registry;
    }

    /// In the child, before anything else runs. Only a close: a `flock` to let go would end the lock of the
    /// opening that the parent shares, and a close ends it only with the last descriptor.
    static void CloseInChild() {
        const int error = errno;
        Registry& registry = Get();
        for (FolderTurn* turn = registry.first; turn;) {
            close(turn->mDescriptor);
            turn->mDescriptor = -1;
            turn->mPrevious = nullptr;
            turn = std::exchange(turn->mNext, nullptr);
        }
        registry.first = nullptr;
        registry.mutex.unlock();
        errno = error;
    }
};

bool FolderTurn::Take(const char* folder) {
    Release();
    Registry& registry = Registry::Get();
    {
        const std::scoped_lock lock(registry.mutex);
        mDescriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A drop box that its writers may not read cannot be locked, and took their writes before.
        if (mDescriptor < 0)
            return errno == EACCES;
        mNext = std::exchange(registry.first, this);
        if (mNext)
            mNext->mPrevious = this;
    }
    // Where the volume has no such locks, no writer can take turns there, and each goes on as it did.
    if (Platform::RetryInterrupted([this] { return flock(mDescriptor, LOCK_EX); }) == 0 || errno == ENOLCK ||
        errno == EOPNOTSUPP)
        return true;
    const int error = errno;
    Release();
    errno = error;
    return false;
}

void FolderTurn::Release() {
    if (mDescriptor < 0)
        return;
    Registry& registry = Registry::Get();
    const int error = errno;
    // Closed under the mutex: a child forked between the unlinking and the close would keep the turn.
    const std::scoped_lock lock(registry.mutex);
    (mPrevious ? mPrevious->mNext : registry.first) = mNext;
    if (mNext)
        mNext->mPrevious = mPrevious;
    mPrevious = mNext = nullptr;
    close(std::exchange(mDescriptor, -1));
    errno = error;
}

} // namespace Zorv
