/*
 * Translates the older level words into a level and groups for LogV, or into a change of the
 * global filter. Both ways go through one table, indexed by the number of the word, and
 * FindLegacyLevel searches the same table to turn a name into that number.
 */
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

/// What SetLegacyLevel does with a word.
enum class Setting { Nothing, EnableAtLevel, Disable };

struct LegacyWord {
    const char* name;
    LogLevel level;
    LogGroupMask groups;
    Setting setting;
};

// The rows follow the order of LegacyLogLevel, because the enum value is the index; a new word
// needs its row at the same place. The last row answers for unknown numbers.
constexpr LegacyWord kLegacyWords[kLegacyUnknown + 1] = {
    {"OPD", kLogOkay, 0, Setting::Nothing},
    {"ALL", kLogOkay, kLogGroupGEN, Setting::EnableAtLevel},
    {"LEGACY", kLogOkay, kLogGroupGEN, Setting::Nothing},
    {"TRACE", kLogOkay, kLogGroupDBG | kLogGroupXTR, Setting::EnableAtLevel},
    {"DEBUG", kLogOkay, kLogGroupDBG | kLogGroupXTR, Setting::EnableAtLevel},
    {"INFO", kLogOkay, kLogGroupGEN, Setting::EnableAtLevel},
    {"PERFORMANCE_ISSUE", kLogWarn, kLogGroupDBG | kLogGroupPRF, Setting::EnableAtLevel},
    {"MEMORY_LEAK", kLogWarn, kLogGroupDBG | kLogGroupMEM, Setting::EnableAtLevel},
    {"WARN", kLogWarn, kLogGroupDBG, Setting::EnableAtLevel},
    {"ERROR", kLogError, kLogGroupDBG, Setting::EnableAtLevel},
    {"FATAL", kLogError, kLogGroupDBG, Setting::EnableAtLevel},
    {"ALWAYS", kLogAlways, kLogGroupGEN, Setting::EnableAtLevel},
    {"NONE", kLogOkay, kLogGroupGEN, Setting::Disable},
    {nullptr, kLogOkay, kLogGroupGEN, Setting::Nothing},
};

const LegacyWord& WordOf(int legacyLevel) {
    return kLegacyWords[legacyLevel >= 0 && legacyLevel < kLegacyUnknown ? legacyLevel : kLegacyUnknown];
}

} // namespace

void LogLegacy(int legacyLevel, const char* format, ...) {
    if (legacyLevel == kLegacyOpd)
        return;
    const LegacyWord& word = WordOf(legacyLevel);
    va_list args;
    va_start(args, format);
    LogV(word.level, word.groups, format, args);
    va_end(args);
}

void Logger::SetLegacyLevel(int legacyLevel) {
    const LegacyWord& word = WordOf(legacyLevel);
    const std::scoped_lock lock(GetMutex());
    if (word.setting == Setting::Disable) {
        Disable();
    } else if (word.setting == Setting::EnableAtLevel) {
        // Enabling comes first, because SetGlobalLevel logs the change and a disabled filter would
        // drop that message. It also takes the mutex again, which works because the mutex is
        // recursive.
        Enable();
        SetGlobalLevel(word.level);
    }
}

int Logger::FindLegacyLevel(const char* name) {
    if (std_strcasecmp(name, "OKAY") == 0)
        return kLegacyInfo;
    int index = 0;
    // The bound ends the search before the last row, whose name is null.
    while (index < kLegacyUnknown && std_strcasecmp(name, kLegacyWords[index].name) != 0)
        ++index;
    return index;
}

} // namespace Zorv
