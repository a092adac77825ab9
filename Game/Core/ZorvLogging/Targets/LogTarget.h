#pragma once

#include "ZorvLogging/LoggerInterface.h"

#include <atomic>
#include <string>

namespace Zorv {

struct Logger::LogTargetSettings {
    std::string name = "LogTarget";
    /// Messages below it are not written.
    LogLevel level = kLogWarn;
    /// Unless this is 0, a message needs one of these groups.
    LogGroupMask included = 0;
    /// A message in one of these groups is not written.
    LogGroupMask excluded = 0;
    /// See Logger::FormatLine.
    std::string format = "#D| #L| #G| #M";
};

/// A place that log lines go to. It starts closed, gets messages between Open and Close, and belongs to
/// whoever made it. Any thread may call any function; a text that is returned lasts until Open or Close.
///
/// A derived class unregisters in its own destructor, while it can still take a write from another thread.
class Logger::LogTarget : public IZorvLogTarget {
public:
    virtual ~LogTarget();
    LogTarget(const LogTarget&) = delete;
    LogTarget& operator=(const LogTarget&) = delete;

    /// Takes the settings and registers, at the end of the logger's list.
    void Open(const LogTargetSettings& settings);
    /// Unregisters.
    virtual void Close();

    virtual const char* GetName();
    virtual const char* GetFormat(const LogRecord* record);
    /// Writes one line, without a look at the filter.
    virtual bool Write(const LogRecord* record) = 0;

    void SetLevel(LogLevel level) { mLevel = level; }
    LogLevel GetLevel() const { return mLevel; }
    /// A group that is in both is excluded.
    void SetGroups(LogGroupMask included, LogGroupMask excluded);
    LogGroupMask GetIncludedGroups() const { return mIncluded; }
    LogGroupMask GetExcludedGroups() const { return mExcluded; }

    /// Both do nothing when there is nothing to change.
    void Register();
    void Unregister();
    bool IsRegistered() const { return mRegistered; }

protected:
    /// Holds the logger's mutex and then the target's, the order in which delivery takes them. Whatever
    /// may register or unregister while it has the target locked uses this.
    class RegistrationLock {
    public:
        explicit RegistrationLock(LogTarget& target) : mLoggerLock(GetMutex()), mTargetLock(target.mMutex) {}

    private:
        std::scoped_lock<Mutex> mLoggerLock;
        std::scoped_lock<Mutex> mTargetLock;
    };

    /// A record laid out by the target's format. Made under mMutex.
    struct Line {
        Line(LogTarget& target, const LogRecord* record) {
            FormatLine(text, sizeof text, target.GetFormat(record), record);
        }
        char text[kBufferSize];
    };

    explicit LogTarget(const LogTargetSettings& settings = {});

    void TakeSettings(const LogTargetSettings& settings);

    /// Recursive. Guards the name, the format and the derived class's output.
    Mutex mMutex{true};

private:
    std::string mName;
    std::string mFormat;
    std::atomic<LogLevel> mLevel;
    std::atomic<LogGroupMask> mIncluded;
    std::atomic<LogGroupMask> mExcluded;
    std::atomic<bool> mRegistered = false; ///< Changed under the logger's mutex.
};

} // namespace Zorv
