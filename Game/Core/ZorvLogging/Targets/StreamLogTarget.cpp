/*
 * Manages the stream that file and pipe targets write to. A derived Open passes a freshly opened
 * stream to Replace, which flushes the old one, attaches the new one and empties it if it is a
 * regular file. WriteLine then uses whatever is attached.
 */
#include "ZorvLogging/Targets/StreamLogTarget.h"

#include "ZorvPlatform/SigpipeGuard.h"

#include <optional>

#include <unistd.h>

namespace Zorv {

void Logger::StreamLogTarget::Close() {
    const RegistrationLock lock(*this);
    Unregister();
    mStream.reset();
    mPath.clear();
}

const char* Logger::StreamLogTarget::GetName() {
    const std::scoped_lock lock(mMutex);
    // Without a separator npos + 1 wraps to 0, and the whole path is the name.
    return mPath.c_str() + (mPath.find_last_of(kPathSeparators) + 1);
}

const char* Logger::StreamLogTarget::GetPath() {
    const std::scoped_lock lock(mMutex);
    return mPath.c_str();
}

bool Logger::StreamLogTarget::IsOpen() {
    const std::scoped_lock lock(mMutex);
    return mStream != nullptr;
}

void Logger::StreamLogTarget::Attach(FilePtr stream, bool unbuffered) {
    mStream = std::move(stream);
    if (!mStream)
        return;
    struct stat status {};
    // When fstat fails the stream counts as not regular: it goes unbuffered, is not emptied and is
    // guarded in WriteLine.
    mIsRegularFile = fstat(fileno(mStream.get()), &status) == 0 && S_ISREG(status.st_mode);
    // Buffered lines could meet a closed pipe later, at a flush that no guard covers.
    if (unbuffered || !mIsRegularFile)
        std::setvbuf(mStream.get(), nullptr, _IONBF, 0);
}

FilePtr Logger::StreamLogTarget::Replace(FilePtr stream, bool unbuffered) {
    if (mStream)
        std::fflush(mStream.get());
    FilePtr old = std::move(mStream);
    Attach(std::move(stream), unbuffered);
    if (mStream && mIsRegularFile && ftruncate(fileno(mStream.get()), 0) != 0)
        mStream.reset();
    return old;
}

void Logger::StreamLogTarget::WriteLine(const LogRecord* record) {
    if (!mStream)
        return;
    std::optional<Platform::SigpipeGuard> noSigpipe;
    // Writing to a regular file raises no SIGPIPE, so it is spared the guard.
    if (!mIsRegularFile)
        noSigpipe.emplace();
    std::fputs(Line(*this, record).text, mStream.get());
}

} // namespace Zorv
