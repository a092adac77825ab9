/*
 * Hands one fault from the crashing thread to the thread that blocks in Receive. After Open,
 * mFault leaves null only once, for the first fault or for kClosed, and the semaphore wakes the
 * receiver in either case.
 */
#include "ZorvPlatform/Crash/FaultChannel.h"

#include "ZorvPlatform/Crash/Suspension.h"

#include <cerrno>

#include <fcntl.h>

namespace Zorv::Platform {

int FaultChannel::Open() {
    if (!mChanged.Create(0))
        return errno;
    mFault = nullptr;
    for (UniqueDescriptor& spare : mSpareDescriptors) {
        // These only occupy descriptor numbers. Receive frees them, so that files can be opened
        // even if the process had used up its limit.
        spare.Reset(open("/", O_PATH | O_CLOEXEC));
        if (!spare)
            return errno;
    }
    return 0;
}

void FaultChannel::Send(const Fault& fault) {
    const Fault* earlier = nullptr;
    if (mFault.compare_exchange_strong(earlier, &fault))
        mChanged.Signal();
    // Reached by the first sender and by later ones alike: both stop here. Only after Close does
    // Send return.
    if (earlier != &kClosed)
        SuspendCurrentThread(*fault.context);
}

const Fault* FaultChannel::Receive() {
    mChanged.Wait(Deadline(kWaitForever));
    const Fault* fault = mFault;
    if (fault == &kClosed)
        return nullptr;
    for (UniqueDescriptor& spare : mSpareDescriptors)
        spare.Reset();
    return fault;
}

void FaultChannel::Close() {
    const Fault* none = nullptr;
    if (!mFault.compare_exchange_strong(none, &kClosed))
        return;
    mChanged.Signal();
    for (UniqueDescriptor& spare : mSpareDescriptors)
        spare.Reset();
}

} // namespace Zorv::Platform
