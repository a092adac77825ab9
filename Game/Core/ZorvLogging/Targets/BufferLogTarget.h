#pragma once

#include "ZorvLogging/Targets/LogTarget.h"

#include <vector>

namespace Zorv {

struct Logger::BufferLogEntry {
    LogLevel level = kLogOkay;
    std::string text; ///< The whole line, with its newline.
};

/// Keeps its lines in memory until they are taken.
class Logger::BufferLogTarget : public LogTarget {
public:
    BufferLogTarget() : LogTarget({.name = "BufferLogTarget"}) {}
    ~BufferLogTarget() override { Unregister(); }

    /// Also drops the lines.
    void Close() override;
    bool Write(const LogRecord* record) override;

    /// Replaces `out` with the lines, oldest first, and starts again empty.
    void TakeEntries(std::vector<BufferLogEntry>& out);

private:
    std::vector<BufferLogEntry> mEntries; ///< Guarded by mMutex.
};

} // namespace Zorv
