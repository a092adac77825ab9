#pragma once

#include <cstdint>
#include <string>

// What the machine is made of. A figure that cannot be had is 0 or empty.

namespace Zorv::Platform {

struct KernelVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

/// The first two leaves of the CPUID instruction.
struct ProcessorIdentity {
    char vendor[12] = {};        ///< Not terminated.
    std::uint32_t signature = 0; ///< Family, model and stepping.
    std::uint32_t featuresEcx = 0;
    std::uint32_t featuresEdx = 0;
};

KernelVersion ReadKernelVersion();
std::uint64_t PhysicalMemoryBytes();

/// The logical processors that are online.
std::uint32_t ProcessorCount();
std::string ProcessorName();
/// The nominal clock rate where the kernel knows it, otherwise the highest or the present one.
std::uint64_t ProcessorHertz();
ProcessorIdentity IdentifyProcessor();

} // namespace Zorv::Platform
