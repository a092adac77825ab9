#include "ZorvPlatform/FileLock.h"

#include "ZorvPlatform/RetryInterrupted.h"

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

using FileId = FileLock::FileId;

/// What this process knows of a file that one of its threads locks or waits for.
struct FileState {
    /// The process whose thread holds the file, or 0. A forked child's copy names its parent.
    pid_t holder = 0;
    int users = 0;             ///< FileLock objects that hold the file or wait for it.
    std::vector<int> closings; ///< Descriptors to close when the lock ends.
    std::condition_variable released;
};

struct Files {
    std::mutex mutex;
    std::map<FileId, FileState> states; ///< Guarded by mutex.
};

Files& GetFiles() {
    // Never destroyed: other threads may still lock while the process exits.
    static Files& files = []() -> Files& {
        // A child forked while another thread has the table would find it taken for ever.
        pthread_atfork([] { GetFiles().mutex.lock(); }, [] { GetFiles().mutex.unlock(); },
                       [] { GetFiles().mutex.unlock(); });
        return *new Files;
    }();
    return files;
}

std::optional<FileId> IdOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

bool IsHeldHere(const FileState& state) {
    return state.holder == getpid();
}

/// The whole file, however long it grows.
int SetRecordLock(int descriptor, short type, int command) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return RetryInterrupted([&] { return fcntl(descriptor, command, &range); });
}

/// Takes the record lock, waiting as long as another process holds it.
bool TakeRecordLock(int descriptor) {
    for (;;) {
        if (SetRecordLock(descriptor, F_WRLCK, F_SETLKW) == 0)
            return true;
        // The system reports a deadlock when the holder waits for a file that another thread of this process
        // holds. That thread lets go of it without this one's help, so this one only has to try again.
        if (errno != EDEADLK)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Ends a FileLock's claim on a file, and its hold when it is the holder. The caller holds the table's mutex.
void Leave(Files& files, std::map<FileId, FileState>::iterator entry, bool isHolder) {
    FileState& state = entry->second;
    if (isHolder) {
        state.holder = 0;
        for (const int descriptor : state.closings)
            close(descriptor);
        state.closings.clear();
        state.released.notify_all();
    }
    if (--state.users == 0)
        files.states.erase(entry);
}

} // namespace

FileLock::FileLock(int descriptor) {
    const std::optional<FileId> file = IdOf(descriptor);
    if (!file)
        return;
    Files& files = GetFiles();
    std::unique_lock lock(files.mutex);
    std::map<FileId, FileState>::iterator entry;
    try {
        entry = files.states.try_emplace(*file).first;
    } catch (const std::bad_alloc&) {
        return;
    }
    FileState& state = entry->second;
    ++state.users;

    // Gives up the claim on every way out but success, also when a cancellation unwinds one of the waits.
    struct Claim {
        ~Claim() {
            if (isTaken)
                return;
            if (!lock.owns_lock())
                lock.lock();
            Leave(files, entry, isHolder);
        }
        std::unique_lock<std::mutex>& lock;
        Files& files;
        std::map<FileId, FileState>::iterator entry;
        bool isHolder = false;
        bool isTaken = false;
    } claim{lock, files, entry};

    state.released.wait(lock, [&] { return !IsHeldHere(state); });
    // From now on, a descriptor of the file that is closed stays open until this lock ends.
    state.holder = getpid();
    claim.isHolder = true;
    lock.unlock();
    if (!TakeRecordLock(descriptor))
        return;
    claim.isTaken = true;
    mDescriptor = descriptor;
    mFile = *file;
}

FileLock::~FileLock() {
    if (mDescriptor < 0)
        return;
    SetRecordLock(mDescriptor, F_UNLCK, F_SETLK);
    Files& files = GetFiles();
    const std::scoped_lock lock(files.mutex);
    if (const auto entry = files.states.find(mFile); entry != files.states.end())
        Leave(files, entry, IsHeldHere(entry->second));
}

LockableFile::~LockableFile() {
    if (mDescriptor < 0)
        return;
    const int error = errno;
    Files& files = GetFiles();
    const std::scoped_lock lock(files.mutex);
    const std::optional<FileId> file = IdOf(mDescriptor);
    const auto entry = file ? files.states.find(*file) : files.states.end();
    if (entry != files.states.end() && IsHeldHere(entry->second)) {
        try {
            entry->second.closings.push_back(mDescriptor);
        } catch (const std::bad_alloc&) {
            // Left open: closing it now would end the lock.
        }
    } else {
        // Under the mutex, so that no thread starts to lock the file between the look and the close.
        close(mDescriptor);
    }
    errno = error;
}

} // namespace Zorv::Platform
