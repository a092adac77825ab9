#pragma once

#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"
#include "ZorvStandard/Types.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace Zorv {

/// One statistic. It never moves, so users keep its address and update it without a lock.
struct StatRecord {
    /// Marks the companion that holds a statistic's current value; snapshots leave it out.
    static constexpr uint64 kCurrentValueFlag = 1;

    std::atomic<uint64> value = 0;
    std::atomic<uint64> flags = 0;
};

struct StatPair {
    StatRecord* current = nullptr;
    StatRecord* total = nullptr;
};

struct StatSnapshotEntry {
    std::string name;
    uint64 value = 0;

    bool operator==(const StatSnapshotEntry&) const = default;
};

/// Named 64-bit counters. Any thread may call any function.
class StatRegistry {
public:
    /// The process-wide registry, which is never destroyed.
    static StatRegistry* GetInstance();

    /// Finds or creates the record and sets its flags; an existing value stays.
    StatRecord* Register(const char* name, uint64 flags);

    /// Registers `name` in the process-wide registry; the record is stored in `slot` and returned.
    static StatRecord* RegisterInto(StatRecord** slot, const char* name);
    /// Registers `name` and its companion `name` + "_CurValue" in the process-wide registry.
    static void RegisterPair(StatPair& pair, const char* name);

    /// Null when absent.
    StatRecord* Find(const char* name);
    /// False, leaving `out` alone, when absent.
    bool GetValue(uint64* out, const char* name);
    /// Replaces `out`; the names ascend bytewise.
    void Snapshot(std::vector<StatSnapshotEntry>& out);

    /// Frees every record, so nobody may still hold one. The logger holds two of the process-wide registry.
    void Clear();

private:
    Mutex mMutex;
    std::map<std::string, StatRecord, std::less<>> mRecords; ///< Guarded by mMutex.
};

} // namespace Zorv
