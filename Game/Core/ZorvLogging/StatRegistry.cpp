/*
 * Keeps named counters in a map under one mutex, which covers lookup and insertion but not
 * updates: callers keep a record's address and change its atomic value directly. RegisterInto and
 * RegisterPair go to the process-wide registry, while the other registrations and lookups work on
 * the instance they are called on.
 */
#include "ZorvLogging/StatRegistry.h"

#include "ZorvStandard/DesignPatterns/Immortal.h"

namespace Zorv {

StatRegistry* StatRegistry::GetInstance() {
    static Immortal<StatRegistry> registry;
    return &*registry;
}

StatRecord* StatRegistry::Register(const char* name, uint64 flags) {
    const std::scoped_lock lock(mMutex);
    // Inserting into a std::map moves no other node, so the returned pointer stays good after the
    // lock is released.
    StatRecord& record = mRecords[name];
    record.flags = flags;
    return &record;
}

StatRecord* StatRegistry::RegisterInto(StatRecord** slot, const char* name) {
    return *slot = GetInstance()->Register(name, 0);
}

void StatRegistry::RegisterPair(StatPair& pair, const char* name) {
    // For "Kills" this makes "Kills_CurValue", which Snapshot skips, and "Kills", which it lists.
    pair.current =
        GetInstance()->Register((std::string(name) + "_CurValue").c_str(), StatRecord::kCurrentValueFlag);
    RegisterInto(&pair.total, name);
}

StatRecord* StatRegistry::Find(const char* name) {
    const std::scoped_lock lock(mMutex);
    const auto found = mRecords.find(name);
    return found == mRecords.end() ? nullptr : &found->second;
}

bool StatRegistry::GetValue(uint64* out, const char* name) {
    const StatRecord* record = Find(name);
    if (record)
        *out = record->value;
    return record != nullptr;
}

void StatRegistry::Snapshot(std::vector<StatSnapshotEntry>& out) {
    const std::scoped_lock lock(mMutex);
    out.clear();
    out.reserve(mRecords.size());
    for (const auto& [name, record] : mRecords) {
        if (!(record.flags & StatRecord::kCurrentValueFlag))
            out.push_back({name, record.value});
    }
}

void StatRegistry::Clear() {
    const std::scoped_lock lock(mMutex);
    mRecords.clear();
}

} // namespace Zorv
