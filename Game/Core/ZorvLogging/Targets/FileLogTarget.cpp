#include "ZorvLogging/Targets/FileLogTarget.h"

#include <algorithm>

namespace Zorv {
namespace {

constexpr uint_size kTimestampSize = 24;

constinit std::atomic<Logger::FileLogTarget*> gHostTarget = nullptr;

std::string ExpandPath(std::string path, const DateTime& time) {
    constexpr std::string_view kTimeToken = "#D";
    if (const std::size_t position = path.find(kTimeToken); position != std::string::npos) {
        char timestamp[kTimestampSize];
        Logger::FormatFileTimestamp(timestamp, sizeof timestamp, &time);
        path.replace(position, kTimeToken.size(), timestamp);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

void Logger::FileLogTarget::Open(const FileLogTargetSettings& settings) {
    DateTime now;
    GetLocalDateTime(now);

    const std::string path = ExpandPath(settings.path, now);
    // Before the locks: the other threads go on logging into the old file while an open waits, for a reader
    // of a FIFO say. Opened for appending, so that lines from another writer of the file are not overwritten,
    // and emptied only when it takes the old stream's place.
    FilePtr stream{std_fopen(path.c_str(), "ae")};

    FilePtr old; // Closed after the locks are let go.
    const RegistrationLock lock(*this);
    TakeSettings(settings);
    mPath = path;
    old = Replace(std::move(stream), settings.buffering == FileLogTargetSettings::kUnbuffered);
    if (!mStream) {
        Unregister();
        return;
    }
    Register();

    char timestamp[kTimestampSize];
    FormatTimestamp(timestamp, sizeof timestamp, &now);
    const std::string greeting = std::string("Logging started at ") + timestamp;
    const LogRecord record{now, kLogAlways, kLogGroupDBG, greeting.c_str()};
    Write(&record);
    Flush();
}

bool Logger::FileLogTarget::Write(const LogRecord* record) {
    const std::scoped_lock lock(mMutex);
    WriteLine(record);
    return true;
}

void Logger::FileLogTarget::Flush() {
    const std::scoped_lock lock(mMutex);
    std_fflush(mStream.get());
}

void Logger::FileLogTarget::SetInstance(FileLogTarget* target) {
    gHostTarget = target;
}

Logger::FileLogTarget* Logger::FileLogTarget::GetInstance() {
    return gHostTarget;
}

} // namespace Zorv
