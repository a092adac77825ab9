#include "ZorvConcurrency/MultiProcess/Thread.h"

#include "ZorvPlatform/SignalStack.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <cerrno>
#include <ctime>
#include <new>

#include <sched.h>

namespace Zorv {
namespace {

/// Belongs to the new thread. Destroying it reports the end, so a cancelled thread does that too.
struct StartRecord {
    ThreadEntry entry;
    void* argument;
    ThreadParams params;
    std::shared_ptr<EventMultiWaitable> finished;

    ~StartRecord() { finished->Set(); }
};

void* RunThread(void* argument) {
    Platform::SignalStack signalStack;
    const std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(argument));
    threadSetCurrentName(record->params.shortName);
    record->entry(record->argument);
    // A late cancellation must not strike in the destructors that are still to run.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    return nullptr;
}

ThreadResult ToThreadResult(int error) {
    switch (error) {
    case 0:
        return kThreadSuccess;
    case ESRCH:
        return kThreadNotFound;
    case EDEADLK:
        return kThreadDeadlock;
    default:
        return kThreadFailed;
    }
}

} // namespace

ThreadParams::ThreadParams(const char* shortName, std::string longName) : name(std::move(longName)) {
    CopyWhole(this->shortName, sizeof this->shortName, OrEmpty(shortName));
}

std::string ThreadParams::Describe() const {
    return std::string("Thread name: ") + GetName();
}

Thread::Thread(const ThreadParams& params)
    : mFinished(EventMultiWaitable::Create(true, false)), mParams(params) {}

Thread::~Thread() {
    threadDetach(this);
}

void Thread::MarkFinished() {
    const std::scoped_lock lock(mMutex);
    mHandle = ThreadHandle{};
    mFinished->Set();
}

ThreadResult Thread::Apply(int (*call)(ThreadHandle), bool releasesHandle) {
    const std::scoped_lock lock(mMutex);
    if (!HasHandle())
        return kThreadNotFound;
    const ThreadResult result = ToThreadResult(call(mHandle));
    if (result == kThreadSuccess && releasesHandle)
        MarkFinished();
    return result;
}

Thread* threadCreate(ThreadEntry entry, void* argument, const ThreadParams& params) {
    // Everything is allocated first: once the thread runs, nothing may fail.
    std::unique_ptr<Thread> thread;
    std::unique_ptr<StartRecord> record;
    try {
        thread.reset(new Thread(params));
        if (thread->mFinished)
            record.reset(new StartRecord{entry, argument, params, thread->mFinished});
    } catch (const std::bad_alloc&) {
        // Reported below: without a record, no thread starts.
    }
    if (!record) {
        errno = ENOMEM;
        return nullptr;
    }
    ThreadHandle handle{};
    if (const int error = entry ? Platform::StartThread(handle, RunThread, record.get()) : EINVAL) {
        errno = error;
        return nullptr;
    }
    static_cast<void>(record.release());
    thread->mHandle = handle;
    return thread.release();
}

bool threadCreateDetached(ThreadEntry entry, void* argument, const ThreadParams& params) {
    return std::unique_ptr<Thread>(threadCreate(entry, argument, params)) != nullptr;
}

ThreadResult threadJoin(Thread* thread) {
    return threadTimedJoin(thread, -1);
}

ThreadResult threadTimedJoin(Thread* thread, int timeoutMs) {
    if (threadIsCurrent(thread))
        return kThreadDeadlock;
    if (const ThreadResult waited = threadWaitFinished(thread, timeoutMs); waited != kThreadSuccess)
        return waited;
    // The body has ended, so the join is brief; and destructors join.
    const Platform::CancellationGuard noCancellation;
    return thread->Apply([](ThreadHandle handle) { return pthread_join(handle, nullptr); }, true);
}

ThreadResult threadWaitFinished(Thread* thread, int timeoutMs) {
    if (!thread)
        return kThreadNotFound;
    const int waited = thread->mFinished->Wait(timeoutMs);
    if (waited == kWaitSignalled)
        return kThreadSuccess;
    return waited == kWaitTimedOut ? kThreadTimedOut : kThreadFailed;
}

ThreadResult threadDetach(Thread* thread) {
    return thread ? thread->Apply(pthread_detach, true) : kThreadNotFound;
}

ThreadResult threadTerminate(Thread* thread) {
    return thread ? thread->Apply(pthread_cancel, false) : kThreadNotFound;
}

bool threadIsValid(const Thread* thread) {
    return thread && thread->HasHandle();
}

bool threadIsCurrent(const Thread* thread) {
    return thread && pthread_equal(thread->GetHandle(), pthread_self());
}

ThreadHandle threadGetHandle(const Thread* thread) {
    return thread ? thread->GetHandle() : ThreadHandle{};
}

const ThreadParams& threadGetParams(const Thread* thread) {
    return thread->mParams;
}

ThreadId threadGetCurrentId() {
    return pthread_self();
}

void threadSetCurrentName(const char* name) {
    Platform::SetCurrentThreadName(OrEmpty(name));
}

void threadYield() {
    sched_yield();
}

void threadSleep(uint32 milliseconds) {
    const timespec duration{milliseconds / 1000, milliseconds % 1000 * 1'000'000L};
    if (milliseconds > 0)
        nanosleep(&duration, nullptr);
}

ThreadLocalKey threadLocalCreate() {
    ThreadLocalKey key = 0;
    if (pthread_key_create(&key, nullptr) != 0)
        return 0;
    // The system may hand out 0. That key is then kept unused, so that it does not come again.
    return key != 0 ? key : threadLocalCreate();
}

int threadLocalDestroy(ThreadLocalKey key) {
    return key != 0 ? pthread_key_delete(key) : EINVAL;
}

bool threadLocalGet(ThreadLocalKey key, void*& out) {
    out = key != 0 ? pthread_getspecific(key) : nullptr;
    return true;
}

bool threadLocalSet(ThreadLocalKey key, void* value) {
    return key != 0 && pthread_setspecific(key, value) == 0;
}

} // namespace Zorv
