#pragma once

#include "ZorvLogging/Targets/StreamLogTarget.h"

namespace Zorv {

/// Writes to a path that is opened exactly as given, usually that of a named pipe. It outlives its reader.
class Logger::PipeLogTarget : public StreamLogTarget {
public:
    PipeLogTarget() : StreamLogTarget(R"(\\.\pipe\LogPipe)") {}
    ~PipeLogTarget() override { Unregister(); }

    /// Opens the path, which for a named pipe waits for a reader, then registers and writes a first line.
    /// When it cannot be opened the target is closed and unregistered. As with a file target, an open
    /// target goes on writing its old stream while this waits, a regular file is emptied only when it takes
    /// the old stream's place, and each line goes to exactly one of the two.
    void Open(const FileLogTargetSettings& settings);

    /// Opens the path when no stream is open. When that fails, unregisters and returns false.
    bool Write(const LogRecord* record) override;
};

} // namespace Zorv
