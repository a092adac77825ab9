#include "ZorvLogging/Targets/PipeLogTarget.h"

namespace Zorv {
namespace {

FilePtr OpenPipe(const std::string& path) {
    return FilePtr(std::fopen(path.c_str(), "we"));
}

} // namespace

void Logger::PipeLogTarget::Open(const FileLogTargetSettings& settings) {
    LogRecord greeting{{}, kLogAlways, kLogGroupDBG, "Logging started.\n"};
    GetLocalDateTime(greeting.time);
    // Before the lock: the other threads go on logging into the old stream while this waits for a reader.
    // A regular file is emptied only when it takes the old stream's place, which may be writing it.
    FilePtr stream(std::fopen(settings.path.c_str(), "ae"));

    FilePtr old; // Closed after the locks are let go.
    const RegistrationLock lock(*this);
    TakeSettings(settings);
    mPath = settings.path;
    old = Replace(std::move(stream), true);
    if (!mStream) {
        Unregister();
        return;
    }
    Register();
    Write(&greeting);
}

bool Logger::PipeLogTarget::Write(const LogRecord* record) {
    const RegistrationLock lock(*this);
    if (!mStream)
        Attach(OpenPipe(mPath), true);
    if (!mStream) {
        Unregister();
        UnregisterTarget(this); // A host may also have listed it without telling it.
        return false;
    }
    WriteLine(record);
    return true;
}

} // namespace Zorv
