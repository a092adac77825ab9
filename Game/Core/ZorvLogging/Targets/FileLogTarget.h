#pragma once

#include "ZorvLogging/Targets/StreamLogTarget.h"

namespace Zorv {

class Logger::FileLogTarget : public StreamLogTarget {
public:
    FileLogTarget() : StreamLogTarget(FileLogTargetSettings().path.c_str()) {}
    ~FileLogTarget() override { Unregister(); }

    /// Creates or empties the file, registers and writes a first line. No directory is created. When the
    /// file cannot be opened the settings are still taken, but the target is closed and unregistered.
    /// An open target goes on writing its old file until the new one takes its place, so each line goes to
    /// exactly one of them, and none to the old file once this has returned. The file is opened before any
    /// lock is taken, so an open that waits, for a reader of a FIFO say, holds up no thread that logs. It
    /// is emptied only in the moment it takes the old file's place, under the target's lock and after the
    /// old stream's last flush: re-opened onto the path it writes, the target leaves no line of the old
    /// stream in the emptied file.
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
