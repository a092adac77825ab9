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

    // Closed first, so that the lines still buffered for the old file do not land in the new one.
    Close();
    const std::string path = ExpandPath(settings.path, now);
    // Before the locks: the other threads keep logging while an open waits, for a reader of a FIFO say.
    // Emptied, then opened for appending, so that lines from another writer of the file are not overwritten.
    FilePtr stream;
    if (const FilePtr emptied{std_fopen(path.c_str(), "we")})
        stream.reset(std_fopen(path.c_str(), "ae"));

    const RegistrationLock lock(*this);
    Close(); // Again, for an Open on another thread meanwhile.
    TakeSettings(settings);
    mPath = path;
    Attach(std::move(stream), settings.buffering == FileLogTargetSettings::kUnbuffered);
    if (!mStream)
        return;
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
