/*
 * Expands a line format with the data of a log record and makes the texts that its tokens stand
 * for. FormatLine copies plain characters and hands each token to ExpandToken, which writes
 * straight into the rest of the line; the length of that terminated text then tells where to go
 * on. Two process-wide switches choose the columns of "#H".
 */
#include "ZorvConcurrency/MultiProcess/Thread.h"
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/Numeric.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

namespace Zorv {
namespace {

constinit std::atomic<bool> gMemoryColumn = true;
constinit std::atomic<bool> gLongMemoryColumn = false;

/// Printing seven numbers costs more than the rest of a line, and they change once a second.
const char* CachedTimestamp(const DateTime& time) {
    thread_local DateTime cachedTime;
    thread_local char cachedText[96] = "";
    // The test for an empty text makes a thread's first call format even when the time equals a
    // default DateTime.
    if (time != cachedTime || !*cachedText) {
        cachedTime = time;
        Logger::FormatTimestamp(cachedText, sizeof cachedText, &time);
    }
    return cachedText;
}

/// Writes the terminated text of "#" + `token`, cut to `room` bytes.
void ExpandToken(char* out, uint_size room, char token, const Logger::LogRecord& record) {
    // An unlisted token stands for itself, so "##" gives "#".
    const char literal[] = {token, '\0'};
    const char* text = literal;
    switch (token) {
    case 'D':
        text = CachedTimestamp(record.time);
        break;
    case 'E':
        text = Logger::GetProcessName();
        break;
    case 'L':
        text = Logger::GetLevelName(record.level);
        break;
    case 'M':
        text = OrEmpty(record.text);
        break;
    case 'G':
        Logger::GetGroupNames(out, room, record.groups);
        return;
    case 'H':
        Logger::FormatMemoryColumn(out, room);
        return;
    case 'T':
        std_snprintf(out, room, "%#llx", static_cast<unsigned long long>(threadGetCurrentId()));
        return;
    }
    std_strncpy(out, room, text, TRUNCATE);
}

} // namespace

void Logger::FormatLine(char* out, uint_size size, const char* format, const LogRecord* record) {
    constexpr uint_size kReserved = 3;
    if (size <= kReserved) {
        std_strlcpy(out, size, "\n");
        return;
    }

    char* cursor = out;
    // The reserve holds the newline and the terminator, with a byte to spare. With size 8 the
    // limit is out + 5: at most 5 characters, then the newline at 5 and the NUL at 6.
    const char* const limit = out + size - kReserved;
    for (format = OrEmpty(format); *format && cursor < limit; ++format) {
        if (*format != '#') {
            *cursor++ = *format;
            continue;
        }
        // A "#" at the very end has no token; stopping here keeps the loop from stepping past the
        // terminator.
        if (!*++format)
            break;
        // The extra byte is for the terminator, which may fall on the limit itself, where the end
        // of the line replaces it.
        ExpandToken(cursor, static_cast<uint_size>(limit - cursor) + 1, *format, *record);
        cursor += std_strlen(cursor);
    }
    if (cursor == out || cursor[-1] != '\n')
        *cursor++ = '\n';
    *cursor = '\0';
}

const char* Logger::GetLevelName(LogLevel level) {
    static constexpr const char* kNames[] = {"  OKAY", "  WARN", " ERROR", "ALWAYS"};
    return level >= kLogOkay && level <= kLogAlways ? kNames[level] : "??????";
}

const char* Logger::GetProcessName() {
    return "<unknown>";
}

DateTime* Logger::GetLocalTime(DateTime* out) {
    GetLocalDateTime(*out);
    return out;
}

int Logger::FormatTimestamp(char* out, uint_size size, const DateTime* time) {
    return std_snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", time->year, time->month, time->day,
                        time->hour, time->minute, time->second, time->millisecond);
}

// Hyphens replace the colons, which Windows does not allow in file names. Without milliseconds,
// two times within one second give the same text.
int Logger::FormatFileTimestamp(char* out, uint_size size, const DateTime* time) {
    return std_snprintf(out, size, "%04d-%02d-%02dT%02d-%02d-%02d", time->year, time->month, time->day,
                        time->hour, time->minute, time->second);
}

int Logger::FormatMemoryColumn(char* out, uint_size size) {
    const auto elapsed = static_cast<float>(GetSecondsSinceStart());
    const int seconds = SaturatingCast<int>(elapsed);
    // After 12.5 seconds the total is 12500, whose remainder 500 gives "000012.500".
    const auto milliseconds = static_cast<int>(SaturatingCast<int64>(elapsed * 1000.0f) % 1000);
    if (!gMemoryColumn)
        return std_snprintf(out, size, "%06d.%03d", seconds, milliseconds);
    if (!gLongMemoryColumn)
        return std_snprintf(out, size, "%06d.%03d| %7d.%04dkb| %6d.%04dkb added", seconds, milliseconds, 0, 0,
                            0, 0);
    return std_snprintf(out, size, "%06d.%03d| %07d| %07d| %7d.%04dkb| %6d.%04dkb added", seconds,
                        milliseconds, 0, 0, 0, 0, 0, 0);
}

void Logger::SetMemoryColumn(bool on) {
    gMemoryColumn = on;
}

void Logger::SetMemoryLineFormat(bool on) {
    // This shows only while gMemoryColumn is on. Turning it off again leaves the global level at
    // OKAY.
    gLongMemoryColumn = on;
    if (on)
        SetGlobalLevel(kLogOkay);
}

} // namespace Zorv
