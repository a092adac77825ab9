#pragma once

#include "ZorvStandard/Types.h"

// The IPC's own log file, which Vantor_Init turns on. Any thread may log, and logging leaves `errno` alone.
// An entry is cut at 1,023 characters; texts bring their own line ends.

enum VantorLogLevel : int { kVantorInfo = 0, kVantorWarning = 1, kVantorError = 2 };

/// Sizes, terminator included, to which the texts of some entries are cut.
inline constexpr uint_size kVantorEntrySize = 1024;
inline constexpr uint_size kVantorMediumTextSize = 320;
inline constexpr uint_size kVantorShortTextSize = 128;

/// Turns the log on with that file in the IPC's log directory. Without the directory: 0, and the log is off.
int Vantor_LogOpen(const char* fileName);
/// Returns 1.
int Vantor_LogDisable();
bool Vantor_LogIsEnabled();

/// Appends the text as it is. 0 while the log is off, or when its file cannot be opened this time.
int Vantor_LogWrite(const char* text);
ZORV_PRINTF(1, 2) int Vantor_Log(const char* format, ...);

/// One entry with the level's prefix; an unknown level has none. Returns 1.
int Vantor_LogLevel(int level, const char* text);
/// The same with a text that is formatted into `textSize` bytes, at most kVantorEntrySize.
ZORV_PRINTF(3, 4) void Vantor_LogFormat(int level, uint_size textSize, const char* format, ...);

/// The mark in front of the entry for a failed system call. `tag` may be null. Returns 1.
int Vantor_LogSystemError(const char* tag);

/// Logs `text` as an error and returns 0, the result of a failed operation.
int Vantor_Fail(const char* text);
/// Logs the mark of a failed system call and its entry, and returns 0.
int Vantor_FailSystemCall(const char* tag, int level, const char* text);
