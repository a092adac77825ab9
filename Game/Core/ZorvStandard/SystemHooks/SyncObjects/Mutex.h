#pragma once

#include <memory>
#include <mutex>

#include <pthread.h>

namespace Zorv {
class Mutex;
}

using MutexPtr_t = std::unique_ptr<Zorv::Mutex>;

namespace Zorv {

/// A mutex, recursive when asked. Hold it with `std::scoped_lock`.
class Mutex {
public:
    /// Fails an assertion when the system has no mutex to give.
    explicit Mutex(bool recursive = false);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    static MutexPtr_t Create(bool recursive);

    void Lock() { pthread_mutex_lock(&mMutex); }
    void Unlock() { pthread_mutex_unlock(&mMutex); }
    bool TryLock() { return pthread_mutex_trylock(&mMutex) == 0; }

    // The names that the standard lock guards call.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    pthread_mutex_t mMutex;
};

} // namespace Zorv
