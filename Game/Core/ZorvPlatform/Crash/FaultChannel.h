#pragma once

#include "ZorvPlatform/CountingSemaphore.h"
#include "ZorvPlatform/Crash/Faults.h"
#include "ZorvPlatform/Descriptor.h"

#include <atomic>

namespace Zorv::Platform {

/// Carries the first fault of the process from its signal handler to the one thread that deals with it.
class FaultChannel {
public:
    /// Returns 0 or an error number. No thread may be in Receive.
    int Open();

    /// Inside the handler: hands the fault over, unless another came first, and stops the calling thread for
    /// good. Returns only when the channel is not open.
    void Send(const Fault& fault);

    /// Waits for the fault; null when the channel was closed before one came. With a fault, the caller has
    /// two free descriptors even if the process had run out of them.
    const Fault* Receive();

    /// A fault that has been sent is still received.
    void Close();

private:
    static constexpr Fault kClosed{};

    std::atomic<const Fault*> mFault = &kClosed; ///< Null while open and empty.
    CountingSemaphore mChanged;
    UniqueDescriptor mSpareDescriptors[2];
};

} // namespace Zorv::Platform
