/*
 * Lists the processes once and hands each to a visitor, which acts on it or returns false to stop.
 * processTerminate kills matches as they are visited. processTerminateTree cannot, since a child
 * may be listed before its parent: its visitor only records who belongs to whom, and KillAll does
 * the killing once the listing is through.
 */
#include "ZorvConcurrency/MultiProcess/ProcessEnumerator.h"

#include "ZorvConcurrency/MultiProcess/Process.h"
#include "ZorvPlatform/ProcessTable.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

class AutoProcessEnumerator : public IProcessEnumerator {
public:
    AutoProcessEnumerator(void* context, ProcessCallback callback) : mContext(context), mCallback(callback) {
        ZORV_ASSERT(mContext);
        ZORV_ASSERT(mCallback);
    }

    bool Visit(const ProcessInfo& info) override { return mCallback(mContext, info); }

private:
    void* mContext;
    ProcessCallback mCallback;
};

class ProcessTerminator : public ProcessNameMatchEnumerator {
public:
    ProcessTerminator(const char* name, bool excludeSelf, TimeMS timeout)
        : ProcessNameMatchEnumerator(name, excludeSelf), mTimeout(timeout) {}

    bool Visit(const ProcessInfo& info) override {
        if (Matches(info)) {
            mMatched = true;
            processKillById(info.processId);
            // Every match gets the whole timeout, so three of them at 500 ms may take 1500 ms.
            processWaitById(info.processId, static_cast<uint32>(mTimeout));
        }
        return true;
    }

    bool AnyMatched() const { return mMatched; }

private:
    TimeMS mTimeout;
    bool mMatched = false;
};

class ProcessTreeTerminator : public IProcessEnumerator {
public:
    explicit ProcessTreeTerminator(uint32 rootId) : mRootId(rootId) {}

    bool Visit(const ProcessInfo& info) override {
        // The calling process is never recorded, so neither it nor what is reachable only through
        // it gets killed.
        if (info.processId == mOwnId)
            return true;
        if (info.processId == mRootId)
            mDoomed.push_back(mRootId);
        else
            mChildren[info.parentProcessId].push_back(info.processId);
        return true;
    }

    /// Parents go before their children, so that none can answer a child's death with a new one.
    bool KillAll() {
        // Ids are taken from the back of the list, so root 10 with children 11 and 12, and 13
        // under 12, go in the order 10, 12, 13, 11. A root that was not listed leaves nothing to
        // kill, and the result is true.
        bool allSent = true;
        while (!mDoomed.empty()) {
            const uint32 id = mDoomed.back();
            mDoomed.pop_back();
            // The kill stands on the left of the &&, so that it is still sent after an earlier one
            // has failed.
            allSent = processKillById(id) && allSent;
            // extract also takes the entry out, so no id's children are added twice, even if the
            // recorded parents form a loop.
            if (const auto children = mChildren.extract(id))
                mDoomed.insert(mDoomed.end(), children.mapped().begin(), children.mapped().end());
        }
        return allSent;
    }

private:
    const uint32 mOwnId = processGetCurrentId();
    const uint32 mRootId;
    std::unordered_map<uint32, std::vector<uint32>, IntegerHash> mChildren;
    std::vector<uint32> mDoomed;
};

} // namespace

ProcessNameMatchEnumerator::ProcessNameMatchEnumerator(const char* name, bool excludeSelf)
    : mName(name), mOwnProcessId(processGetCurrentId()), mExcludeSelf(excludeSelf) {}

bool ProcessNameMatchEnumerator::Matches(const ProcessInfo& info) const {
    if (!info.baseName || (mExcludeSelf && info.processId == mOwnProcessId))
        return false;
    return std_strcasecmp(info.baseName, mName) == 0 || std_strcasecmp(info.path, mName) == 0;
}

bool EnumerateProcesses(IProcessEnumerator& enumerator) {
    const auto entries = Platform::ListProcesses();
    if (!entries)
        return false;
    for (const Platform::ProcessEntry& entry : *entries) {
        ProcessInfo info;
        info.processId = static_cast<uint32>(entry.id);
        info.parentProcessId = static_cast<uint32>(entry.parentId);
        const std::string path = Platform::ExecutablePathOf(entry.id);
        // In "/usr/bin/tool" the last slash is at 8, so the name starts at 9; without a slash,
        // npos + 1 is 0 and the whole path is the name. The pointer leads into `info`, so it is
        // good only during Visit.
        if (!path.empty() && CopyWhole(info.path, kMaxPath, path))
            info.baseName = info.path + (path.rfind('/') + 1);
        if (!enumerator.Visit(info))
            break;
    }
    // Also true when the visitor stopped early; false is kept for a listing that failed.
    return true;
}

bool processEnumerate(void* context, ProcessCallback callback) {
    AutoProcessEnumerator enumerator(context, callback);
    return EnumerateProcesses(enumerator);
}

bool processTerminate(const char* processNameIn, bool excludeSelf, TimeMS timeout) {
    ZORV_ASSERT(processNameIn);
    ProcessTerminator terminator(processNameIn, excludeSelf, timeout);
    return EnumerateProcesses(terminator) && terminator.AnyMatched();
}

bool processTerminateTree(uint32 rootPid) {
    ProcessTreeTerminator terminator(rootPid);
    return IsSingleProcessId(rootPid) && EnumerateProcesses(terminator) && terminator.KillAll();
}

} // namespace Zorv
