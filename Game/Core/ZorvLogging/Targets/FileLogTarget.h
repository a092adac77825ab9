#pragma once

#include "ZorvLogging/Targets/StreamLogTarget.h"

namespace Zorv {

class Logger::FileLogTarget : public StreamLogTarget {
public:
    FileLogTarget() : StreamLogTarget(FileLogTargetSettings().path.c_str()) {}
    ~FileLogTarget() override { Unregister(); }

    /// Creates or empties the file, registers and writes a first line. No directory is created. When the
    /// file cannot be opened the settings are still taken, but the target stays closed and unregistered.
    /// The file is opened before any lock is taken: an open that waits, for a reader of a FIFO say, holds up
    /// no other thread that logs.
    void Open(const FileLogTargetSettings& settings);

    /// True also while no file is open.
    bool Write(const LogRecord* record) override;

    /// While no file is open, this flushes every stream of the process.
    void Flush();

    /// A process-wide slot in which a host can keep its file target. It owns nothing and starts null.
    static void SetInstance(FileLogTarget* target);
    static FileLogTarget* GetInstance();
};

} // namespace Zorv
