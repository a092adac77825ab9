#pragma once

#include "ZorvLogging/Logger.h"

// The two tables through which separately built modules share a logger and its targets. The order of their
// entries is version 1 of a binary interface.

/// Each entry is the Zorv::Logger function of the same name.
struct IZorvLogger {
    using LogRecord = Zorv::Logger::LogRecord;

    int (*GetVersion)();
    void (*Init)();
    void (*Shutdown)();
    void (*SetGlobalLevel)(Zorv::LogLevel level);
    Zorv::LogLevel (*GetGlobalLevel)();
    void (*SetExcludedGroups)(Zorv::LogGroupMask groups);
    Zorv::LogGroupMask (*GetExcludedGroups)();
    void (*Disable)();
    void (*Enable)();
    void (*SetOption)();
    void (*ClearOption)();
    void (*RegisterTarget)(IZorvLogTarget* target);
    void (*UnregisterTarget)(IZorvLogTarget* target);
    IZorvLogTarget* (*FindTarget)(const char* name);
    IZorvLogTarget* (*GetStdOutTarget)();
    IZorvLogTarget* (*GetStdErrTarget)();
    void* (*Reserved)(); ///< Returns null.
    Zorv::LogGroupMask (*RegisterGroup)(const char* name);
    void (*GetGroupNames)(char* out, uint_size size, Zorv::LogGroupMask groups);
    void (*FormatLine)(char* out, uint_size size, const char* format, const LogRecord* record);
    const char* (*GetLevelName)(Zorv::LogLevel level);
    const char* (*GetProcessName)();
    Zorv::DateTime* (*GetLocalTime)(Zorv::DateTime* out);
    int (*FormatTimestamp)(char* out, uint_size size, const Zorv::DateTime* time);
    int (*FormatFileTimestamp)(char* out, uint_size size, const Zorv::DateTime* time);
    void (*LogV)(Zorv::LogLevel level, Zorv::LogGroupMask groups, const char* format, va_list args);
};
static_assert(sizeof(IZorvLogger) == 26 * sizeof(void*));

/// Each entry takes the table's own address and is the Zorv::Logger::LogTarget function of the same name.
struct IZorvLogTarget {
    using LogRecord = Zorv::Logger::LogRecord;

    int (*GetVersion)(IZorvLogTarget* self);
    void (*SetLevel)(IZorvLogTarget* self, Zorv::LogLevel level);
    Zorv::LogLevel (*GetLevel)(IZorvLogTarget* self);
    void (*SetGroups)(IZorvLogTarget* self, Zorv::LogGroupMask included, Zorv::LogGroupMask excluded);
    Zorv::LogGroupMask (*GetIncludedGroups)(IZorvLogTarget* self);
    Zorv::LogGroupMask (*GetExcludedGroups)(IZorvLogTarget* self);
    const char* (*GetName)(IZorvLogTarget* self);
    const char* (*GetFormat)(IZorvLogTarget* self, const LogRecord* record);
    void (*Register)(IZorvLogTarget* self);
    void (*Unregister)(IZorvLogTarget* self);
    bool (*IsRegistered)(IZorvLogTarget* self);
    bool (*Write)(IZorvLogTarget* self, const LogRecord* record);
};
static_assert(sizeof(IZorvLogTarget) == 12 * sizeof(void*));
