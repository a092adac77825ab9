/*
 * Filters, formats and delivers log messages. Log and LogV lead to Dispatch, which offers the
 * message to the forward table, checks the global filter, formats the text on the caller's stack
 * and then, under the logger's mutex, gives it to the registered targets. The filter is read
 * without the mutex, while the instance with its target list is made on demand and used with the
 * mutex held. That mutex is recursive, as a target may call back in the middle of a delivery.
 */
#include "ZorvLogging/Logger.h"

#include "ZorvLogging/StatRegistry.h"
#include "ZorvLogging/Targets/ConsoleLogTarget.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>

namespace Zorv {
namespace {

/// The registered targets. A target may unregister or log from inside its write, so while a walk is under
/// way a removed entry only becomes null.
class TargetList {
public:
    void Add(IZorvLogTarget* target) { mTargets.push_back(target); }

    void Remove(IZorvLogTarget* target) {
        std::replace(mTargets.begin(), mTargets.end(), target, static_cast<IZorvLogTarget*>(nullptr));
        Compact();
    }

    /// Targets added meanwhile are not visited.
    template <typename Visitor>
    void ForEach(Visitor visit) {
        struct Walk {
            explicit Walk(TargetList& list) : list(list) { ++list.mWalks; }
            // This also runs when a visit throws, so the count cannot stay raised and block later
            // compaction. Of nested walks only the outermost erases, because an inner erase would
            // shift the indexes of the walk around it.
            ~Walk() {
                --list.mWalks;
                list.Compact();
            }
            TargetList& list;
        } walk(*this);

        // An index survives the reallocation that an Add during the visit may cause; an iterator
        // would not.
        for (std::size_t i = 0, count = mTargets.size(); i < count; ++i) {
            if (mTargets[i])
                visit(mTargets[i]);
        }
    }

private:
    void Compact() {
        if (mWalks == 0)
            std::erase(mTargets, nullptr);
    }

    std::vector<IZorvLogTarget*> mTargets;
    int mWalks = 0;
};

struct Instance {
    TargetList targets;
    bool option = false;
    Logger::StdErrLogTarget stdErrTarget;
    Logger::StdOutLogTarget stdOutTarget;
    StatRecord* warnings = StatRegistry::GetInstance()->Register("Logging.Warnings", 0);
    StatRecord* errors = StatRegistry::GetInstance()->Register("Logging.Errors", 0);
};

/// Read without a lock. It lies outside the instance, so that a dropped message never touches memory that a
/// Shutdown may free.
struct Filter {
    std::atomic<bool> disabled = false;
    std::atomic<LogLevel> level = kLogWarn;
    std::atomic<LogGroupMask> excluded = kLogGroupXTR;

    bool Drops(LogLevel messageLevel, LogGroupMask groups) const {
        // One excluded group is enough: by default DBG | XTR is dropped, though DBG alone passes
        // at level WARN. Disabling drops level ALWAYS too.
        return messageLevel < level || disabled || (groups & excluded) != 0;
    }

    void Reset() {
        const Filter defaults;
        disabled = defaults.disabled.load();
        level = defaults.level.load();
        excluded = defaults.excluded.load();
    }
};

// Constant initialisation makes these usable by a static initialiser that logs before main.
constinit Filter gFilter;
constinit std::atomic<Instance*> gInstance = nullptr; ///< Followed only under the logger's mutex.
constinit std::atomic<IZorvLogger*> gForward = nullptr;
constinit std::atomic<bool> gDebugText = false;
constinit int gInitCount = 0; ///< Guarded by the logger's mutex.

/// The caller holds the logger's mutex.
Instance& GetInstance() {
    if (!gInstance) {
        gInstance = new Instance;
        // gInstance is set before this call, so a call back into the logger from Register finds
        // this instance and does not make a second one.
        gInstance.load()->stdErrTarget.Register();
    }
    return *gInstance;
}

/// Records carry whole seconds, so the calendar needs asking only once in each.
const DateTime& CurrentLocalTime() {
    thread_local TimeMS cachedSecond = 0;
    thread_local DateTime cachedTime;
    // The test is for a difference, not for growth, so a clock that is set back also renews the
    // time.
    if (const TimeMS second = GetSystemTimeMS() / 1000; second != cachedSecond) {
        cachedSecond = second;
        GetLocalDateTime(cachedTime);
    }
    return cachedTime;
}

} // namespace

Mutex& Logger::GetMutex() {
    static Immortal<Mutex> mutex(true);
    return *mutex;
}

void Logger::CreateInstance() {
    const std::scoped_lock lock(GetMutex());
    GetInstance();
}

void Logger::Init() {
    const std::scoped_lock lock(GetMutex());
    GetInstance();
    ++gInitCount;
}

void Logger::Shutdown() {
    const std::scoped_lock lock(GetMutex());
    // After two Inits the first Shutdown takes the count to 1 and returns, and the second goes on.
    // A surplus call does nothing.
    if (gInitCount == 0 || --gInitCount > 0)
        return;
    // Unregistering changes the list, so the work is done from a copy, the latest target first.
    std::vector<IZorvLogTarget*> targets;
    GetInstance().targets.ForEach([&](IZorvLogTarget* target) { targets.push_back(target); });
    std::for_each(targets.rbegin(), targets.rend(),
                  [](IZorvLogTarget* target) { target->Unregister(target); });
    // The pointer is null before the destructors run, so an UnregisterTarget from one of them
    // returns without touching the dying instance.
    delete gInstance.exchange(nullptr);
    gFilter.Reset();
}

void Logger::Dispatch(LogLevel level, LogGroupMask groups, const char* format, va_list args) {
    if (IZorvLogger* forward = gForward) {
        // LogV may use up its va_list, and args is still needed for the formatting below.
        va_list copy;
        va_copy(copy, args);
        forward->LogV(level, groups, format, copy);
        va_end(copy);
    }
    if (gFilter.Drops(level, groups))
        return;

    // The text is formatted before the lock is taken, so threads do not wait for each other's
    // formatting.
    char text[kBufferSize];
    std_vsnprintf(text, sizeof text, format, args);
    const LogRecord record{CurrentLocalTime(), level, groups, text};

    const std::scoped_lock lock(GetMutex());
    Instance& instance = GetInstance();
    // A message counts once when it has passed the global filter, whether or not a target accepts
    // it.
    if (level == kLogWarn || level == kLogError)
        ++(level == kLogWarn ? instance.warnings : instance.errors)->value;
    instance.targets.ForEach([&](IZorvLogTarget* target) { TargetAccepts(target, &record); });
}

void Logger::SetGlobalLevel(LogLevel level) {
    const std::scoped_lock lock(GetMutex());
    gFilter.level = level;
    // Level ALWAYS passes whichever of the four levels was just set. Dispatch takes the mutex
    // again on this thread.
    Log(kLogAlways, kLogGroupDBG, "Global logging level set to %s\n", GetLevelName(level));
}

LogLevel Logger::GetGlobalLevel() {
    return gFilter.level;
}

void Logger::SetExcludedGroups(LogGroupMask groups) {
    gFilter.excluded = groups;
}

LogGroupMask Logger::GetExcludedGroups() {
    return gFilter.excluded;
}

void Logger::Disable() {
    gFilter.disabled = true;
}

void Logger::Enable() {
    gFilter.disabled = false;
}

void Logger::SetOption() {
    const std::scoped_lock lock(GetMutex());
    GetInstance().option = true;
}

void Logger::ClearOption() {
    const std::scoped_lock lock(GetMutex());
    GetInstance().option = false;
}

void Logger::SetDebugText(bool on) {
    gDebugText = on;
}

void Logger::RegisterTarget(IZorvLogTarget* target) {
    const std::scoped_lock lock(GetMutex());
    GetInstance().targets.Add(target);
}

void Logger::UnregisterTarget(IZorvLogTarget* target) {
    const std::scoped_lock lock(GetMutex());
    // Without this test, unregistering after the last Shutdown would create a new logger.
    if (gInstance)
        GetInstance().targets.Remove(target);
}

IZorvLogTarget* Logger::FindTarget(const char* name) {
    const std::scoped_lock lock(GetMutex());
    IZorvLogTarget* found = nullptr;
    GetInstance().targets.ForEach([&](IZorvLogTarget* target) {
        if (!found && name && std_strcmp(target->GetName(target), name) == 0)
            found = target;
    });
    return found;
}

IZorvLogTarget* Logger::GetStdOutTarget() {
    const std::scoped_lock lock(GetMutex());
    return &GetInstance().stdOutTarget;
}

IZorvLogTarget* Logger::GetStdErrTarget() {
    const std::scoped_lock lock(GetMutex());
    return &GetInstance().stdErrTarget;
}

bool Logger::TargetAccepts(IZorvLogTarget* target, const LogRecord* record) {
    if (record->level < target->GetLevel(target))
        return false;
    if (record->groups != 0) {
        // An included mask of 0 admits every group, and an excluded group outweighs an included
        // one: a record in DBG | MEM fails where MEM is included and DBG excluded.
        const LogGroupMask included = target->GetIncludedGroups(target);
        if ((record->groups & target->GetExcludedGroups(target)) != 0 ||
            (included != 0 && (record->groups & included) == 0))
            return false;
    }
    return target->Write(target, record);
}

IZorvLogger* Logger::GetForwardInterface() {
    return gForward;
}

void Logger::SetForwardInterface(IZorvLogger* table) {
    gForward = table;
}

// A forward table also gets the messages that the filter drops, so while one is set they still go
// to Dispatch.
void Log(LogLevel level, LogGroupMask groups, const char* format, ...) {
    // Most messages are dropped, so that is settled before Dispatch sets up its large frame.
    if (gFilter.Drops(level, groups) && !gForward) [[likely]]
        return;
    va_list args;
    va_start(args, format);
    Logger::Dispatch(level, groups, format, args);
    va_end(args);
}

void LogV(LogLevel level, LogGroupMask groups, const char* format, va_list args) {
    Logger::Dispatch(level, groups, format, args);
}

void LogDebugText(const char* text) {
    if (gDebugText)
        Log(kLogError, kLogGroupDBG, "%s", OrEmpty(text));
}

} // namespace Zorv
