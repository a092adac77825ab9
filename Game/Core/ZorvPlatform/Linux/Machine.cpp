#include "ZorvPlatform/Machine.h"

#include "ZorvPlatform/Linux/LineReader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

std::uint64_t ConfiguredValue(int name) {
    return static_cast<std::uint64_t>(std::max(sysconf(name), 0L));
}

std::uint64_t ToHertz(std::string_view number, double unit) {
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value > 0 ? static_cast<std::uint64_t>(value * unit) : 0;
}

} // namespace

KernelVersion ReadKernelVersion() {
    KernelVersion version;
    utsname system{};
    if (uname(&system) == 0)
        std::sscanf(system.release, "%d.%d.%d", &version.major, &version.minor, &version.patch);
    return version;
}

std::uint64_t PhysicalMemoryBytes() {
    return ConfiguredValue(_SC_PHYS_PAGES) * ConfiguredValue(_SC_PAGESIZE);
}

std::uint32_t ProcessorCount() {
    return static_cast<std::uint32_t>(ConfiguredValue(_SC_NPROCESSORS_ONLN));
}

std::string ProcessorName() {
    return std::string(LineReader("/proc/cpuinfo").FindValue("model name"));
}

std::uint64_t ProcessorHertz() {
    for (const char* path : {"/sys/devices/system/cpu/cpu0/cpufreq/base_frequency",
                             "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}) {
        if (const std::uint64_t hertz = ToHertz(LineReader(path).Next().value_or(""), 1e3))
            return hertz;
    }
    return ToHertz(LineReader("/proc/cpuinfo").FindValue("cpu MHz"), 1e6);
}

ProcessorIdentity IdentifyProcessor() {
    ProcessorIdentity identity;
    unsigned vendor[3] = {};
    unsigned unused = 0;
    __get_cpuid(0, &unused, &vendor[0], &vendor[2], &vendor[1]);
    std::memcpy(identity.vendor, vendor, sizeof vendor);
    __get_cpuid(1, &identity.signature, &unused, &identity.featuresEcx, &identity.featuresEdx);
    return identity;
}

} // namespace Zorv::Platform
