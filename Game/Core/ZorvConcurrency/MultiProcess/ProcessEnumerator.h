#pragma once

#include "ZorvStandard/Types.h"

// Walking a snapshot of the process table, and killing by name or by descent.

namespace Zorv {

struct ProcessInfo {
    uint32 processId = 0;
    uint32 parentProcessId = 0;
    /// What the process was started from, even if that file has been replaced since. Empty when unknown.
    char path[1028] = {};
    /// Points into `path`; null when that is unknown.
    const char* baseName = nullptr;
};

class IProcessEnumerator {
public:
    virtual ~IProcessEnumerator() = default;
    /// Returns true to go on. `info` is valid during the call.
    virtual bool Visit(const ProcessInfo& info) = 0;
};

/// A base for visitors that look for an executable by its base name or full path, ignoring case.
class ProcessNameMatchEnumerator : public IProcessEnumerator {
public:
    /// `name` must outlive the object.
    ProcessNameMatchEnumerator(const char* name, bool excludeSelf);

    bool Matches(const ProcessInfo& info) const;

private:
    const char* mName;
    uint32 mOwnProcessId;
    bool mExcludeSelf;
};

using ProcessCallback = bool (*)(void* context, const ProcessInfo& info);

/// False when the table cannot be read.
bool EnumerateProcesses(IProcessEnumerator& enumerator);
/// The same with a callback. Asserts both arguments.
bool processEnumerate(void* context, ProcessCallback callback);

/// Sends SIGKILL to every process whose executable has that base name or full path, and waits up to
/// `timeout` for each one that is a child. Returns whether any matched. Asserts the name.
bool processTerminate(const char* processNameIn, bool excludeSelf, TimeMS timeout);

/// Sends SIGKILL to a process and all its descendants, sparing the caller and those below it. Returns
/// whether every signal was sent, so true when there is no such process; false for a group id.
bool processTerminateTree(uint32 rootPid);

} // namespace Zorv
