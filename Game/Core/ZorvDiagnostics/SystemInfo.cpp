/*
 * Gather fills one record in a fixed order and raises mStep as it goes, so that other threads can
 * follow its progress. The display part runs shell commands, collects their output and has
 * ParseDisplayProfile pick out the adapter. The release store of mGathered comes last, so a reader
 * that sees it through IsGathered may read the plain fields. Publish turns them into text pairs
 * and relies on a finished Gather.
 */
#include "ZorvDiagnostics/SystemInfo.h"

#include "ZorvDiagnostics/DisplayProfile.h"
#include "ZorvLogging/Log.h"
#include "ZorvPlatform/Machine.h"
#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Strings/FormatString.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace Zorv {
namespace {

// Indexed by mStep. The first Gather raises that six times, from 0 to 6, and a name covers the
// work after its increment, so a new step needs a name and an increment in matching places.
constexpr const char* kStepNames[] = {"Idle",     "SystemCores", "MemorySize", "ProcessName",
                                      "CpuSpeed", "CachingData", "Complete"};

struct CommandCloser {
    void operator()(FILE* pipe) const {
        // pclose waits for the command to end, and cancelling the thread there could leave the
        // child unreaped.
        const Platform::CancellationGuard noCancellation;
        pclose(pipe);
    }
};

template <typename... Values>
std::string Format(const char* format, Values... values) {
    char text[16384];
    FormatString(text, sizeof text, format, values...);
    return text;
}

std::string ReadCommandText(const char* command) {
    std::vector<uint8> output;
    SystemInfo::ReadCommandOutput(command, output);
    return {output.begin(), output.end()};
}

} // namespace

SystemInfo& SystemInfo::GetInstance() {
    static SystemInfo instance;
    return instance;
}

void SystemInfo::Gather(bool option) {
    mGatherOption = option;
    ++mStep;
    mCoreCount = Platform::ProcessorCount();
    ++mStep;
    mPhysicalMemory = Platform::PhysicalMemoryBytes();
    ++mStep;
    std_strlcpy(mProcessorName, sizeof mProcessorName, Platform::ProcessorName().c_str());
    ++mStep;
    mCpuMHz = static_cast<uint32>(Platform::ProcessorHertz() / 1'000'000);

    ++mStep;
    const Platform::KernelVersion version = Platform::ReadKernelVersion();
    std_snprintf(mOSVersion, sizeof mOSVersion, "MacOSX Version %d.%d.%d", version.major, version.minor,
                 version.patch);
    Log(kLogAlways, kLogGroupDBG, "OS Version String: %s\n", mOSVersion);
    Log(kLogAlways, kLogGroupDBG, "Measured processor speed: %d\n", mCpuMHz);
    Log(kLogAlways, kLogGroupDBG, "CPU: %s (%d core)\n", mProcessorName, mCoreCount);
    // Must run before the video memory is computed, as it fills mVideoMemoryText.
    GetDisplayInfo();
    Log(kLogAlways, kLogGroupDBG, "Display info: %s\n", mDisplayInfo.c_str());
    // "512 MB" gives 536,870,912. The cast comes before the multiplication because 2048 MB would
    // already overflow an int.
    mVideoMemory = static_cast<uint64>(std::max(std_atoi(mVideoMemoryText.c_str()), 0)) * 1024 * 1024;
    Log(kLogAlways, kLogGroupDBG, "Physical memory: %llu\n",
        static_cast<unsigned long long>(mPhysicalMemory));

    ++mStep;
    mGathered.store(true, std::memory_order_release);
}

uint32 SystemInfo::GetFinalStep() {
    return std::size(kStepNames) - 1;
}

const char* SystemInfo::GetStepName(uint32 step) {
    return step <= GetFinalStep() ? kStepNames[step] : "Unknown";
}

void SystemInfo::Publish(PairList& pairs) const {
    AddPair(pairs, "OSVersion", mOSVersion);
    AddPair(pairs, "CPUFrequency", uint64{mCpuMHz});
    AddPair(pairs, "NumberOfSystemCores", mCoreCount);
    AddPair(pairs, "ProcessorName", mProcessorName);
    AddPair(pairs, "PhysicalMemory", mPhysicalMemory);
    AddPair(pairs, "DisplayInfo", GetDisplayText());
    AddPair(pairs, "VideoMemory", GetVideoMemory());
}

void SystemInfo::AddPair(PairList& pairs, const char* key, const char* value) {
    pairs.emplace_back(OrEmpty(key), Format("%1", OrEmpty(value)));
}

void SystemInfo::AddPair(PairList& pairs, const char* key, uint64 value) {
    pairs.emplace_back(OrEmpty(key), Format("%1", static_cast<unsigned long long>(value)));
}

void SystemInfo::AddPair(PairList& pairs, const char* key, uint32 value) {
    pairs.emplace_back(OrEmpty(key), Format("%1", value));
}

uint32 SystemInfo::GetVideoMemory() const {
    // Clamped before narrowing, since a plain cast would turn 4 GiB into 0.
    return static_cast<uint32>(std::min<uint64>(mVideoMemory, UINT32_MAX));
}

bool SystemInfo::GetOSDescription(OSDescription& out) {
    const Platform::KernelVersion version = Platform::ReadKernelVersion();
    out = {"Mac", Format("%1.%2", version.major, version.minor), Format("%1", version.patch), ""};
    return true;
}

void SystemInfo::GetDisplayInfo() {
    mDisplayInfo = ReadCommandText("system_profiler SPDisplaysDataType");
    // Empty output, as from a command that fails to start, parses to nullopt and keeps the earlier
    // adapter texts, though mDisplayInfo has been replaced.
    if (auto adapter = ParseDisplayProfile(ReadCommandText("system_profiler SPDisplaysDataType -xml"))) {
        mDisplayModel = std::move(adapter->model);
        mVideoMemoryText = std::move(adapter->videoMemory);
        mEFIVersion = std::move(adapter->efiVersion);
    }
}

void SystemInfo::ReadCommandOutput(const char* command, std::vector<uint8>& out) {
    // The "e" keeps the pipe's descriptor out of programs that other threads start meanwhile. A
    // null pipe never reaches CommandCloser, as unique_ptr then skips its deleter.
    const std::unique_ptr<FILE, CommandCloser> pipe(command ? popen(command, "re") : nullptr);
    if (!pipe)
        return;
    uint8 buffer[4096];
    const auto readMore = [&] { return read(fileno(pipe.get()), buffer, sizeof buffer); };
    // A count of 0 is the end of the output and a negative one an error; both keep what was
    // already appended.
    for (ssize_t count; (count = Platform::RetryInterrupted(readMore)) > 0;)
        out.insert(out.end(), buffer, buffer + count);
}

} // namespace Zorv
