#pragma once

#include "ZorvStandard/SystemHooks/SyncObjects/EventMultiWaitable.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <atomic>
#include <string>

#include <pthread.h>

namespace Zorv {

enum ThreadResult : int {
    kThreadSuccess = 0,
    kThreadTimedOut = 1,
    kThreadNotFound = 2, ///< Also: already joined or detached.
    kThreadDeadlock = 3, ///< Also: the thread asked to join itself.
    kThreadFailed = 4,
};

using ThreadHandle = pthread_t;
using ThreadId = pthread_t;
using ThreadEntry = void (*)(void* argument);

struct ThreadParams {
    ThreadParams() = default;
    /// A short name of 16 characters or more is dropped, not cut.
    explicit ThreadParams(const char* shortName, std::string longName = {});

    /// The long name, or the short one when there is none.
    const char* GetName() const { return name.empty() ? shortName : name.c_str(); }
    std::string Describe() const;

    char shortName[16] = {}; ///< What the operating system calls the thread.
    std::string name;
};

/// A running or finished thread, made by threadCreate. Any thread may operate on it.
///
/// The thread takes no asynchronous signals; those stay with the host's threads. It has a signal stack,
/// so the crash handler also catches an overflow of its own stack.
class Thread {
public:
    /// Detaches a thread that was not joined; it runs on.
    ~Thread();

    /// 0 after a join or detach.
    ThreadHandle GetHandle() const { return mHandle; }
    bool HasHandle() const { return GetHandle() != ThreadHandle{}; }

    /// Forgets the handle and sets the finished event.
    void MarkFinished();

private:
    explicit Thread(const ThreadParams& params);

    /// Runs a POSIX call on the handle, under the mutex.
    ThreadResult Apply(int (*call)(ThreadHandle), bool releasesHandle);

    friend Thread* threadCreate(ThreadEntry, void*, const ThreadParams&);
    friend ThreadResult threadWaitFinished(Thread*, int);
    friend ThreadResult threadTimedJoin(Thread*, int);
    friend ThreadResult threadDetach(Thread*);
    friend ThreadResult threadTerminate(Thread*);
    friend const ThreadParams& threadGetParams(const Thread*);

    Mutex mMutex{true};
    std::atomic<ThreadHandle> mHandle{}; ///< Used and cleared under mMutex.
    const std::shared_ptr<EventMultiWaitable> mFinished;
    const ThreadParams mParams;
};

/// Starts a thread. The caller owns the result, which is null on failure, also for want of memory.
[[nodiscard]] Thread* threadCreate(ThreadEntry entry, void* argument, const ThreadParams& params);
/// False when the thread did not start.
bool threadCreateDetached(ThreadEntry entry, void* argument, const ThreadParams& params);

// Timeouts are milliseconds, and -1 waits without limit. A null thread gives kThreadNotFound.

ThreadResult threadJoin(Thread* thread);
ThreadResult threadTimedJoin(Thread* thread, int timeoutMs);
/// Waits for the end of the thread's body, or for a detach, without joining.
ThreadResult threadWaitFinished(Thread* thread, int timeoutMs);
ThreadResult threadDetach(Thread* thread);

/// Cancels the thread at its next blocking call; it still has to be joined. Its stack is unwound, so its
/// code must not swallow that: see Platform::CancellationGuard and Platform::RethrowIfCancelled.
ThreadResult threadTerminate(Thread* thread);

bool threadIsValid(const Thread* thread);
bool threadIsCurrent(const Thread* thread);
ThreadHandle threadGetHandle(const Thread* thread);
const ThreadParams& threadGetParams(const Thread* thread);
inline ThreadId threadHandleToId(ThreadHandle handle) {
    return handle;
}
inline ThreadHandle threadIdToHandle(ThreadId id) {
    return id;
}

// The calling thread.

ThreadId threadGetCurrentId();
void threadSetCurrentName(const char* name);
void threadYield();
/// A signal handler ends the sleep early.
void threadSleep(uint32 milliseconds);

// Slots that hold one pointer for each thread. The key 0 stands for failure and is never a slot.

using ThreadLocalKey = pthread_key_t;

ThreadLocalKey threadLocalCreate();
/// Returns 0 or an error number. The values are not released.
int threadLocalDestroy(ThreadLocalKey key);
/// `out` is null when this thread has stored nothing. Returns true.
bool threadLocalGet(ThreadLocalKey key, void*& out);
bool threadLocalSet(ThreadLocalKey key, void* value);

} // namespace Zorv
