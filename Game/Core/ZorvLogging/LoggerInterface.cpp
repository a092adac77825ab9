/*
 * Gathers the Logger functions into one table of plain function pointers, so that a separately
 * built module can log through this copy of the logger.
 */
#include "ZorvLogging/LoggerInterface.h"

namespace Zorv {

int Logger::GetVersion() {
    return 1;
}

IZorvLogger* Logger::GetInterface() {
    // Constant initialization fills the table before any dynamic initializer can ask for it.
    // Entries out of the struct's order do not compile, but one left out would silently be null.
    static constinit IZorvLogger table = {
        .GetVersion = GetVersion,
        .Init = Init,
        .Shutdown = Shutdown,
        .SetGlobalLevel = SetGlobalLevel,
        .GetGlobalLevel = GetGlobalLevel,
        .SetExcludedGroups = SetExcludedGroups,
        .GetExcludedGroups = GetExcludedGroups,
        .Disable = Disable,
        .Enable = Enable,
        .SetOption = SetOption,
        .ClearOption = ClearOption,
        .RegisterTarget = RegisterTarget,
        .UnregisterTarget = UnregisterTarget,
        .FindTarget = FindTarget,
        .GetStdOutTarget = GetStdOutTarget,
        .GetStdErrTarget = GetStdErrTarget,
        .Reserved = []() -> void* { return nullptr; },
        .RegisterGroup = RegisterGroup,
        .GetGroupNames = GetGroupNames,
        .FormatLine = FormatLine,
        .GetLevelName = GetLevelName,
        .GetProcessName = GetProcessName,
        .GetLocalTime = GetLocalTime,
        .FormatTimestamp = FormatTimestamp,
        .FormatFileTimestamp = FormatFileTimestamp,
        .LogV = LogV,
    };
    return &table;
}

} // namespace Zorv
