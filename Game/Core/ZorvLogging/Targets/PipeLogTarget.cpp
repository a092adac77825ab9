#include "ZorvLogging/Targets/PipeLogTarget.h"

namespace Zorv {
namespace {

FilePtr OpenPipe(const std::string& path) {
    return FilePtr(std::fopen(path.c_str(), "we"));
}

} // namespace

void Logger::PipeLogTarget::Open(const FileLogTargetSettings& settings) {
    Close();
    LogRecord greeting{{}, kLogAlways, kLogGroupDBG, "Logging started.\n"};
    GetLocalDateTime(greeting.time);
    // Before the lock: the other threads keep logging while this waits for a reader.
    FilePtr stream = OpenPipe(settings.path);

    const RegistrationLock lock(*this);
    TakeSettings(settings);
    mPath = settings.path;
    Attach(std::move(stream), true);
    if (mStream) {
        Register();
        Write(&greeting);
    }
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
