#include "ZorvConcurrency/MultiProcess/Semaphore.h"

#include <new>

namespace Zorv {

void semaphoreCreate(Semaphore& out, int initialCount) {
    out.reset(new (std::nothrow) Platform::CountingSemaphore);
    if (out && !out->Create(initialCount))
        out.reset();
}

int semaphoreWait(const Semaphore& semaphore) {
    return semaphoreTimedWait(semaphore, kWaitForever);
}

int semaphoreTimedWait(const Semaphore& semaphore, uint32 timeoutMs) {
    using Result = Platform::CountingSemaphore::WaitResult;
    const Result result = semaphore ? semaphore->Wait(Platform::Deadline(timeoutMs)) : Result::Failed;
    if (result == Result::Acquired)
        return kSemaphoreAcquired;
    return result == Result::TimedOut ? kSemaphoreTimedOut : kSemaphoreError;
}

int semaphoreSignal(const Semaphore& semaphore) {
    return semaphore && semaphore->Signal() ? 0 : 1;
}

int semaphoreDestroy(const Semaphore& semaphore) {
    return semaphore && semaphore->Destroy() ? 0 : 1;
}

} // namespace Zorv
