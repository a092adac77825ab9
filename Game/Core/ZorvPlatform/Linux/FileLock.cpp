#include "ZorvPlatform/FileLock.h"

#include "ZorvPlatform/RetryInterrupted.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Zorv::Platform {

namespace {

/// A lock between this process's threads that a forked child starts afresh with one store, where a mutex
/// copied in the state of a parent's thread cannot be.
class ThreadGate {
public:
    void Enter() {
        int state = kFree;
        if (mState.compare_exchange_strong(state, kTaken, std::memory_order_acquire))
            return;
        if (state != kAwaited)
            state = mState.exchange(kAwaited, std::memory_order_acquire);
        while (state != kFree) {
            Futex(FUTEX_WAIT_PRIVATE, kAwaited);
            state = mState.exchange(kAwaited, std::memory_order_acquire);
        }
    }

    void Leave() {
        if (mState.exchange(kFree, std::memory_order_release) == kAwaited)
            Futex(FUTEX_WAKE_PRIVATE, 1);
    }

    /// In a forked child, whose only thread holds no such lock.
    void Reset() { mState.store(kFree, std::memory_order_relaxed); }

private:
    static constexpr int kFree = 0;
    static constexpr int kTaken = 1;
    static constexpr int kAwaited = 2; ///< Taken, and another thread may sleep on it.

    void Futex(int operation, int value) {
        syscall(SYS_futex, reinterpret_cast<int*>(&mState), operation, value, nullptr, nullptr, 0);
    }

    std::atomic<int> mState{kFree};
    static_assert(sizeof mState == sizeof(int) && std::atomic<int>::is_always_lock_free);
};

} // namespace

struct LockableFile::State {
    int descriptor = -1;
    /// The file's absolute name at the open, and what it named then, by which a forked child opens it anew.
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    void* bytes = nullptr; ///< The mapping, or null.
    std::size_t length = 0;
    /// Keeps this process's threads apart: the file's lock belongs to the opening, which they share.
    ThreadGate threads;
    std::atomic<std::thread::id> holder{}; ///< The thread that holds the lock, or none.
    State* previous = nullptr;             ///< In the list of open files, and guarded by its mutex.
    State* next = nullptr;
};

namespace {

using State = LockableFile::State;

/// Every LockableFile of the process, which a forked child opens anew.
struct OpenFiles {
    /// Held around every open, close and mapping of such a file, so that a fork finds each one whole.
    std::mutex mutex;
    State* first = nullptr;
};

OpenFiles& GetOpenFiles();

void TakeOpenFiles() {
    GetOpenFiles().mutex.lock();
}

void ReleaseOpenFiles() {
    GetOpenFiles().mutex.unlock();
}

/// The name under which the process opens its own descriptor again, as an opening of its own. Made without
/// the C library's formatting, which a forked child may not call.
std::array<char, 32> PathOf(int descriptor) {
    std::array<char, 32> path{};
    constexpr std::string_view kFolder = "/proc/self/fd/";
    kFolder.copy(path.data(), kFolder.size());
    char digits[12];
    std::size_t count = 0;
    for (unsigned rest = static_cast<unsigned>(descriptor); count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    for (std::size_t n = 0; n < count; ++n)
        path[kFolder.size() + n] = digits[count - 1 - n];
    return path;
}

bool IsSameFile(const struct stat& status, const State& file) {
    return S_ISREG(status.st_mode) && status.st_dev == file.device && status.st_ino == file.inode;
}

/// Opens `path` for the child when it still names the file, and returns -1 otherwise. Whatever else has taken
/// the name is looked at only, so that no FIFO's or device's open runs for it; and should something take the
/// name between the look and the open, the open does not wait for it, and it is refused.
int OpenIfSameFile(const char* path, const State& file) {
    struct stat status {};
    if (stat(path, &status) != 0 || !IsSameFile(status, file))
        return -1;
    const int fresh = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fresh < 0)
        return -1;
    const int flags = fcntl(fresh, F_GETFL);
    if (fstat(fresh, &status) == 0 && IsSameFile(status, file) && flags != -1 &&
        fcntl(fresh, F_SETFL, flags & ~O_NONBLOCK) == 0)
        return fresh;
    close(fresh);
    return -1;
}

/// In the child, before anything else runs: until it has an opening of its own, the child shares the
/// parent's, and with it the parent's lock, which it could end or keep alive after the parent's death.
void OpenAnew(State& file) {
    if (file.descriptor < 0)
        return;
    // By name first, which needs nothing but the file system the file is on; /proc still reaches a file that
    // has lost its name, where it is there to be searched.
    int fresh = file.path.empty() ? -1 : OpenIfSameFile(file.path.c_str(), file);
    if (fresh < 0)
        fresh = OpenIfSameFile(PathOf(file.descriptor).data(), file);
    bool isOwn = fresh >= 0 && dup3(fresh, file.descriptor, O_CLOEXEC) >= 0;
    if (fresh >= 0)
        close(fresh);
    // A mapping holds the opening that it was made from, so it is made again, where pointers expect it.
    if (isOwn && file.bytes)
        isOwn = mmap(file.bytes, file.length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, file.descriptor,
                     0) != MAP_FAILED;
    if (isOwn)
        return;
    // Lets go of the parent's opening all the same. The memory stays, but reaches the file no longer; should
    // even that fail, nothing else could be done here.
    if (file.bytes)
        (void)mmap(file.bytes, file.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0);
    close(file.descriptor);
    file.descriptor = -1;
}

void OpenAnewInChild() {
    const int error = errno;
    OpenFiles& files = GetOpenFiles();
    for (State* file = files.first; file; file = file->next) {
        OpenAnew(*file);
        // The parent's threads that held or waited for the file are not in the child.
        file->threads.Reset();
        file->holder.store(std::thread::id());
    }
    files.mutex.unlock();
    errno = error;
}

OpenFiles& GetOpenFiles() {
    // Never destroyed: other threads may still use their files while the process exits.
    static OpenFiles& files = []() -> OpenFiles& {
        pthread_atfork(TakeOpenFiles, ReleaseOpenFiles, OpenAnewInChild);
        return *new OpenFiles;
    }();
    return files;
}

} // namespace

LockableFile::LockableFile() = default;

LockableFile::LockableFile(LockableFile&& other) noexcept = default;

LockableFile LockableFile::Open(const char* path, mode_t mode) {
    auto state = std::make_unique<State>();
    // Made absolute, since the working directory may change before a fork. A folder's descriptor would
    // follow a moved folder too, but would hold a second descriptor for as long as the file is open. Without
    // a working directory to name, a child has only /proc to open the file anew by.
    if (path[0] == '/') {
        state->path = path;
    } else if (char folder[PATH_MAX]; getcwd(folder, sizeof folder)) {
        state->path = std::string(folder) + "/" + path;
    }
    OpenFiles& files = GetOpenFiles();
    const std::scoped_lock lock(files.mutex);
    state->descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (state->descriptor < 0)
        return {};
    struct stat status {};
    if (fstat(state->descriptor, &status) != 0) {
        const int error = errno;
        close(state->descriptor);
        errno = error;
        return {};
    }
    state->device = status.st_dev;
    state->inode = status.st_ino;
    state->next = files.first;
    if (files.first)
        files.first->previous = state.get();
    files.first = state.get();
    LockableFile file;
    file.mState = std::move(state);
    return file;
}

LockableFile::~LockableFile() {
    if (!mState)
        return;
    const int error = errno;
    OpenFiles& files = GetOpenFiles();
    {
        const std::scoped_lock lock(files.mutex);
        State& state = *mState;
        (state.previous ? state.previous->next : files.first) = state.next;
        if (state.next)
            state.next->previous = state.previous;
        if (state.bytes)
            munmap(state.bytes, state.length);
        if (state.descriptor >= 0)
            close(state.descriptor);
    }
    errno = error;
}

int LockableFile::Get() const {
    return mState ? mState->descriptor : -1;
}

void* LockableFile::Map(std::size_t length) {
    if (!mState)
        return nullptr;
    State& state = *mState;
    const std::scoped_lock lock(GetOpenFiles().mutex);
    void* bytes = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, state.descriptor, 0);
    if (bytes == MAP_FAILED)
        return nullptr;
    if (state.bytes)
        munmap(state.bytes, state.length);
    state.bytes = bytes;
    state.length = length;
    return bytes;
}

bool LockableFile::Lock() {
    if (!mState)
        return false;
    State& state = *mState;
    state.threads.Enter();
    if (RetryInterrupted([&] { return flock(state.descriptor, LOCK_EX); }) != 0) {
        state.threads.Leave();
        return false;
    }
    state.holder.store(std::this_thread::get_id());
    return true;
}

void LockableFile::Unlock() {
    if (!IsLockedByThisThread())
        return;
    State& state = *mState;
    state.holder.store(std::thread::id());
    // Before the next thread may lock: its flock of the same opening would succeed at once, and this one
    // would then end its lock.
    flock(state.descriptor, LOCK_UN);
    state.threads.Leave();
}

bool LockableFile::IsLockedByThisThread() const {
    return mState && mState->holder.load() == std::this_thread::get_id();
}

} // namespace Zorv::Platform
