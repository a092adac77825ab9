#pragma once

#include "ZorvLogging/Targets/LogTarget.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"

namespace Zorv {

struct Logger::FileLogTargetSettings : LogTargetSettings {
    static constexpr uint32 kUnbuffered = 1;

    /// For a file target, the first "#D" stands for the time of opening.
    std::string path = "#D_log.txt";
    /// Any other value leaves a file to the C library's buffering. A pipe is never buffered.
    uint32 buffering = kUnbuffered;
};

/// What the file and pipe targets share: a path and the stream opened on it. A failed write loses its line
/// and raises no signal.
class Logger::StreamLogTarget : public LogTarget {
public:
    /// Also closes the stream and empties the path.
    void Close() override;
    /// The path's file name.
    const char* GetName() override;

    const char* GetPath();
    bool IsOpen();

protected:
    explicit StreamLogTarget(const char* path) : mPath(path) {}

    // The caller of these holds mMutex.

    /// Takes over `stream`, which may be null.
    void Attach(FilePtr stream, bool unbuffered);
    /// Puts `stream`, which may be null, in the place of the open stream, and returns that one flushed, for
    /// the caller to close once it has let go of the locks. Lines logged up to this moment have gone to the
    /// old stream, and every later one goes to the new. A regular file is emptied here, after the old
    /// stream's last flush, rather than when it was opened: until now the old stream may have been writing
    /// that very file. A file that cannot be emptied counts as one that did not open.
    FilePtr Replace(FilePtr stream, bool unbuffered);
    /// Does nothing while no stream is open.
    void WriteLine(const LogRecord* record);

    std::string mPath; ///< Guarded by mMutex.
    FilePtr mStream;   ///< Guarded by mMutex.

private:
    bool mIsRegularFile = false; ///< Guarded by mMutex.
};

} // namespace Zorv
