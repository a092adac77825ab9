#pragma once

#include "ZorvStandard/Types.h"

#include <cstdarg>

// Writing to the engine log. Any thread may log; a message is formatted, cut at 8,191 characters and
// delivered on the calling thread, without allocating. Logger.h has the settings.

namespace Zorv {

using LogLevel = int32;
inline constexpr LogLevel kLogOkay = 0;
inline constexpr LogLevel kLogWarn = 1;  ///< Counted in the statistic "Logging.Warnings".
inline constexpr LogLevel kLogError = 2; ///< Counted in "Logging.Errors".
inline constexpr LogLevel kLogAlways = 3;

/// One bit for each group. A message in no group passes every group filter.
using LogGroupMask = uint64;
inline constexpr LogGroupMask kLogGroupDBG = 1 << 0;
inline constexpr LogGroupMask kLogGroupGEN = 1 << 1;
inline constexpr LogGroupMask kLogGroupXTR = 1 << 2;
inline constexpr LogGroupMask kLogGroupPRF = 1 << 3;
inline constexpr LogGroupMask kLogGroupMEM = 1 << 4;
inline constexpr LogGroupMask kLogGroupDSK = 1 << 5;
inline constexpr LogGroupMask kLogGroupNET = 1 << 6;
inline constexpr LogGroupMask kLogGroupTST = 1 << 7;

/// An older vocabulary, each word of which stands for a level and groups.
enum LegacyLogLevel : int {
    kLegacyOpd, ///< Logs nothing.
    kLegacyAll,
    kLegacyLegacy,
    kLegacyTrace,
    kLegacyDebug,
    kLegacyInfo,
    kLegacyPerformanceIssue,
    kLegacyMemoryLeak,
    kLegacyWarn,
    kLegacyError,
    kLegacyFatal,
    kLegacyAlways,
    kLegacyNone,
    kLegacyUnknown,
};

/// An exception from a target reaches the caller; the targets after it miss the message.
ZORV_PRINTF(3, 4) void Log(LogLevel level, LogGroupMask groups, const char* format, ...);
ZORV_PRINTF(3, 0) void LogV(LogLevel level, LogGroupMask groups, const char* format, va_list args);

/// An unknown level logs as OKAY in group GEN.
ZORV_PRINTF(2, 3) void LogLegacy(int legacyLevel, const char* format, ...);

/// Logs at level ERROR in group DBG, but only while Logger::SetDebugText is on.
void LogDebugText(const char* text);

} // namespace Zorv
