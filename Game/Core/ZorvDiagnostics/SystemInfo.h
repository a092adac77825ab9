#pragma once

#include "ZorvStandard/Types.h"

#include <atomic>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Zorv {

/// A description of the machine, for reports. Its texts are worded alike on every system, because readers of
/// reports match on them.
///
/// One thread calls Gather. Any thread may watch the step meanwhile, and read the rest once IsGathered.
class SystemInfo {
public:
    using PairList = std::list<std::pair<std::string, std::string>>;

    struct OSDescription {
        std::string name;
        std::string version; ///< "major.minor"
        std::string patch;
        std::string extra; ///< Always empty.
    };

    /// The process-wide record, which is destroyed at exit.
    static SystemInfo& GetInstance();

    /// Fills the record and logs it; what cannot be had is 0 or empty. It runs the display profiler twice,
    /// which may take seconds. The option has no effect.
    void Gather(bool option);
    bool IsGathered() const { return mGathered.load(std::memory_order_acquire); }

    /// The step that Gather is at. A second Gather counts on.
    uint32 GetStep() const { return mStep; }
    static uint32 GetFinalStep();
    static const char* GetStepName(uint32 step);

    /// Appends "OSVersion", "CPUFrequency", "NumberOfSystemCores", "ProcessorName", "PhysicalMemory",
    /// "DisplayInfo" and "VideoMemory".
    void Publish(PairList& pairs) const;

    /// A text is cut at 16,383 characters.
    static void AddPair(PairList& pairs, const char* key, const char* value);
    static void AddPair(PairList& pairs, const char* key, uint64 value);
    static void AddPair(PairList& pairs, const char* key, uint32 value);

    uint32 GetCoreCount() const { return mCoreCount; }
    uint32 GetCpuMHz() const { return mCpuMHz; }
    const char* GetProcessorName() const { return mProcessorName; }
    /// Bytes.
    uint64 GetPhysicalMemory() const { return mPhysicalMemory; }

    /// All that the profiler printed.
    const char* GetDisplayText() const { return mDisplayInfo.c_str(); }
    // These three describe the first display adapter.
    const char* GetDisplayModel() const { return mDisplayModel.c_str(); }
    const char* GetEFIVersion() const { return mEFIVersion.c_str(); }
    /// Bytes; 4 GiB and more give the largest value.
    uint32 GetVideoMemory() const;

    /// Kept for the host; it means nothing here.
    void SetHostFlag(bool flag) { mHostFlag = flag; }
    bool GetHostFlag() const { return mHostFlag; }

    /// Needs no Gather. Returns true.
    static bool GetOSDescription(OSDescription& out);

    /// The part of Gather that asks the profiler. When that names no adapter, the adapter's texts stay.
    void GetDisplayInfo();
    /// Appends the standard output of a shell command.
    static void ReadCommandOutput(const char* command, std::vector<uint8>& out);

private:
    char mOSVersion[256] = {};
    uint32 mCoreCount = 0;
    uint32 mCpuMHz = 0;
    char mProcessorName[1024] = {};
    std::string mDisplayInfo;
    uint64 mPhysicalMemory = 0;
    std::string mDisplayModel;
    std::string mVideoMemoryText;
    std::string mEFIVersion;
    uint64 mVideoMemory = 0;
    std::atomic<bool> mGathered = false;
    bool mGatherOption = false;
    bool mHostFlag = false;
    std::atomic<uint32> mStep = 0;
};

} // namespace Zorv
