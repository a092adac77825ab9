/*
 * Runs readiness callbacks on one background thread, with a single mutex guarding the shared state
 * and every registration. Register arms a watch in the thread's queue; Serve takes events from
 * that queue and hands them to RunCallback, which lets go of the mutex while the callback runs.
 * Each thread serves the queue it was started with, and Stop retires it by clearing the shared
 * queue pointer. A registration dropped during a callback is kept until that callback has
 * returned.
 */
#include "ZorvConcurrency/IOWatcher.h"

#include "ZorvPlatform/ReadinessQueue.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/Types.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Zorv {

using Platform::ReadinessQueue;

struct IOWatcher::Registration {
    ReadinessQueue::Watch watch;
    Callback callback = nullptr;
    void* context = nullptr;
    bool isRemoved = false;
    Registration* nextRemoved = nullptr;
};

namespace {

using Registration = IOWatcher::Registration;
using Lock = std::unique_lock<std::mutex>;

struct Watcher {
    bool Start();
    /// May release the lock.
    void Stop(Lock& lock);
    void AwaitCallback(Lock& lock);
    void Serve(ReadinessQueue& ownQueue);
    void RunCallback(Lock& lock, const ReadinessQueue::Event& event);

    /// Guards all that follows, and every registration. It is not held during a callback.
    std::mutex mutex;
    std::condition_variable changed;
    /// Null while stopped. The thread owns it, and ends when it finds that this is no longer its own.
    ReadinessQueue* queue = nullptr;
    pthread_t thread{};
    std::size_t registrationCount = 0;
    /// The thread that is inside a callback. It may be one that has been stopped.
    std::optional<pthread_t> callingThread;
    uint64 callbacksFinished = 0;
    /// Those that were unregistered during the running callback, which may still pass them to Rearm.
    Registration* removed = nullptr;
};

Watcher& GetWatcher() {
    static Immortal<Watcher> watcher;
    return *watcher;
}

void* ThreadMain(void* argument) {
    const std::unique_ptr<ReadinessQueue> queue(static_cast<ReadinessQueue*>(argument));
    GetWatcher().Serve(*queue);
    return nullptr;
}

bool Watcher::Start() {
    if (queue)
        return true;
    auto created = std::make_unique<ReadinessQueue>();
    if (!created->IsValid() || Platform::StartThread(thread, ThreadMain, created.get()) != 0)
        return false;
    // The caller holds the mutex, and Serve begins by taking it, so the new thread cannot compare
    // the pointer before it is set here. From now on the thread deletes the queue; had it not
    // started, `created` would.
    queue = created.release();
    return true;
}

void Watcher::Stop(Lock& lock) {
    if (!queue)
        return;
    const Platform::CancellationGuard noCancellation;
    // Interrupt is called under the lock: the thread needs the lock to leave Serve, so it cannot
    // delete its queue in the meantime.
    std::exchange(queue, nullptr)->Interrupt();
    changed.notify_all();
    // Copied before the lock is released, since another Start may then overwrite `thread`.
    const pthread_t stopped = thread;
    AwaitCallback(lock);
    lock.unlock();
    // A thread cannot join itself, so one that is stopped from its own callback is detached and
    // ends once the callback returns.
    if (pthread_equal(stopped, pthread_self()))
        pthread_detach(stopped);
    else
        pthread_join(stopped, nullptr);
}

void Watcher::AwaitCallback(Lock& lock) {
    // Waits for the count to move, not for `callingThread` to be empty, because the next callback
    // may begin before this thread wakes. If 5 callbacks have finished, it returns at 6, even
    // while a seventh runs.
    if (callingThread && !pthread_equal(*callingThread, pthread_self()))
        changed.wait(lock, [this, finished = callbacksFinished] { return callbacksFinished != finished; });
}

void Watcher::Serve(ReadinessQueue& ownQueue) {
    Lock lock(mutex);
    while (queue == &ownQueue) {
        if (callingThread) {
            // The thread before this one is still inside the callback that stopped it.
            changed.wait(lock);
        } else if (const std::optional<ReadinessQueue::Event> event = ownQueue.Take()) {
            RunCallback(lock, *event);
        } else {
            lock.unlock();
            ownQueue.Wait();
            lock.lock();
        }
    }
}

void Watcher::RunCallback(Lock& lock, const ReadinessQueue::Event& event) {
    const auto& registration = *static_cast<const Registration*>(event.owner);
    // Set before the lock is released, so that an Unregister during the callback puts its
    // registration on `removed` instead of deleting it, and the reference above stays valid.
    callingThread = pthread_self();
    lock.unlock();
    registration.callback(registration.watch.descriptor, event.available, registration.context);
    lock.lock();
    callingThread.reset();
    ++callbacksFinished;
    while (removed)
        delete std::exchange(removed, removed->nextRemoved);
    changed.notify_all();
}

} // namespace

Registration* IOWatcher::Register(int descriptor, int kind, int lowWater, Callback callback, void* context) {
    using Direction = ReadinessQueue::Direction;
    auto registration = std::make_unique<Registration>();
    registration->watch = {descriptor, kind == kWrite ? Direction::Write : Direction::Read, lowWater,
                           registration.get()};
    registration->callback = callback;
    registration->context = context;

    Watcher& watcher = GetWatcher();
    const std::scoped_lock lock(watcher.mutex);
    if (!callback || !watcher.Start())
        return nullptr;
    watcher.queue->Arm(registration->watch);
    ++watcher.registrationCount;
    return registration.release();
}

void IOWatcher::Rearm(Registration* registration) {
    Watcher& watcher = GetWatcher();
    const std::scoped_lock lock(watcher.mutex);
    if (registration && !registration->isRemoved && watcher.queue)
        watcher.queue->Arm(registration->watch);
}

void IOWatcher::Unregister(Registration* registration) {
    Watcher& watcher = GetWatcher();
    Lock lock(watcher.mutex);
    // A second call within the same callback stops here, so the count falls once for each
    // registration.
    if (!registration || std::exchange(registration->isRemoved, true))
        return;
    if (watcher.queue)
        watcher.queue->Disarm(registration->watch);
    if (watcher.callingThread)
        registration->nextRemoved = std::exchange(watcher.removed, registration);
    else
        delete registration;
    if (--watcher.registrationCount == 0)
        watcher.Stop(lock);
}

void IOWatcher::Barrier() {
    Lock lock(GetWatcher().mutex);
    GetWatcher().AwaitCallback(lock);
}

bool IOWatcher::Start() {
    const std::scoped_lock lock(GetWatcher().mutex);
    return GetWatcher().Start();
}

void IOWatcher::Stop() {
    Lock lock(GetWatcher().mutex);
    GetWatcher().Stop(lock);
}

} // namespace Zorv
