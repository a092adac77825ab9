#pragma once

#include "ZorvLogging/Log.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

struct IZorvLogger;
struct IZorvLogTarget;

namespace Zorv {

/// The process-wide logger: a global filter and a list of targets. Any thread may call any function.
///
/// It comes into being at its first use, at level WARN, with group XTR excluded and its standard-error
/// target registered. Lock order: the logger's mutex, then a target's.
class Logger {
public:
    /// The size of the buffers for a message and for a line, terminator included.
    static constexpr uint_size kBufferSize = 8192;

    struct LogRecord {
        DateTime time = {}; ///< Local, in whole seconds.
        LogLevel level = kLogOkay;
        LogGroupMask groups = 0;
        const char* text = ""; ///< Valid during the call that receives the record.
    };

    // Defined in the headers of Targets/.
    struct LogTargetSettings;
    struct FileLogTargetSettings;
    struct BufferLogEntry;
    class LogTarget;
    class BaseConsoleLogTarget;
    class StdErrLogTarget;
    class StdOutLogTarget;
    class BufferLogTarget;
    class StreamLogTarget;
    class FileLogTarget;
    class PipeLogTarget;

    Logger() = delete;

    // Lifetime.

    static void CreateInstance();
    /// Counted: the Shutdown that matches the first Init unregisters every target and destroys the logger.
    /// The next use starts afresh, but for the statistics.
    static void Init();
    static void Shutdown();

    /// The road of every message: the forward table, the global filter, then each target that accepts it.
    ZORV_PRINTF(3, 0)
    static void Dispatch(LogLevel level, LogGroupMask groups, const char* format, va_list args);

    // The global filter.

    /// Logs the change.
    static void SetGlobalLevel(LogLevel level);
    static LogLevel GetGlobalLevel();
    static void SetExcludedGroups(LogGroupMask groups);
    static LogGroupMask GetExcludedGroups();
    static void Disable();
    static void Enable();

    /// Enables and sets the matching level; NONE disables; OPD, LEGACY and unknown values change nothing.
    static void SetLegacyLevel(int legacyLevel);
    /// Ignores case, takes "OKAY" for INFO and gives kLegacyUnknown for anything else.
    static int FindLegacyLevel(const char* name);

    /// A flag that other modules set through the table. The logger itself does not act on it.
    static void SetOption();
    static void ClearOption();

    /// Turns LogDebugText and the soft assertion reports on or off. They start off.
    static void SetDebugText(bool on);

    // Targets. The logger owns only its two console targets.

    /// Appends without looking for a duplicate and without telling the target, so the caller has to
    /// unregister it before it goes away. LogTarget::Register needs no such care.
    static void RegisterTarget(IZorvLogTarget* target);
    /// Removes every occurrence. A target may do that while it is being written to.
    static void UnregisterTarget(IZorvLogTarget* target);
    /// The first registered target of exactly that name, or null.
    static IZorvLogTarget* FindTarget(const char* name);
    /// Not registered until the host does so.
    static IZorvLogTarget* GetStdOutTarget();
    static IZorvLogTarget* GetStdErrTarget();
    /// Writes the record when it passes the target's filter and returns the write's result; else false.
    static bool TargetAccepts(IZorvLogTarget* target, const LogRecord* record);

    // Groups. Only the first three characters of a name count, and their case matters.

    /// The group's mask, or 0 when all 64 groups are taken.
    static LogGroupMask RegisterGroup(const char* name);
    /// 0 for a name that is not registered.
    static LogGroupMask FindGroup(const char* name);
    /// The names in bit order, "DBG;GEN;DSK", with "???" for a bit without a group; cut to fit.
    static void GetGroupNames(char* out, uint_size size, LogGroupMask groups);

    // Text.

    /// Expands the tokens of `format`: #D time, #E process name, #G groups, #H seconds since the start,
    /// #L level, #M message, #T thread id. Before any other character "#" is dropped. The line is cut to
    /// `size` - 3 characters and ends with a newline.
    static void FormatLine(char* out, uint_size size, const char* format, const LogRecord* record);
    /// Six characters; "??????" outside 0 to 3.
    static const char* GetLevelName(LogLevel level);
    static const char* GetProcessName();
    /// Returns `out`.
    static DateTime* GetLocalTime(DateTime* out);

    // These three return what std_snprintf does.

    /// "2026-03-01T09:05:07.000"
    static int FormatTimestamp(char* out, uint_size size, const DateTime* time);
    /// "2026-03-01T09-05-07"
    static int FormatFileTimestamp(char* out, uint_size size, const DateTime* time);
    /// The text of "#H". Its memory figures are always 0.
    static int FormatMemoryColumn(char* out, uint_size size);

    /// Whether "#H" has memory figures. It starts with them.
    static void SetMemoryColumn(bool on);
    /// Whether they take their long form. Turning that on also sets the global level to OKAY.
    static void SetMemoryLineFormat(bool on);

    // Sharing between modules.

    static int GetVersion();
    static IZorvLogger* GetInterface();
    /// Another module's table, which gets every message first, unfiltered; null for none. It must not lead
    /// back to this logger.
    static IZorvLogger* GetForwardInterface();
    static void SetForwardInterface(IZorvLogger* table);

private:
    /// Recursive, and there whether or not the logger is.
    static Mutex& GetMutex();
};

} // namespace Zorv
