#pragma once

#include "ZorvLogging/Targets/BufferLogTarget.h"

namespace Zorv::Testing {

/// Collects every engine log message, of any level and group, while it lives. Afterwards the logger is back
/// at its defaults.
class LogCapture {
public:
    explicit LogCapture(const char* format = "#M") {
        Logger::Init();
        IZorvLogTarget* console = Logger::GetStdErrTarget();
        console->Unregister(console);
        Logger::SetGlobalLevel(kLogOkay);
        Logger::SetExcludedGroups(0);
        mTarget.Open({.name = "LogCapture", .level = kLogOkay, .format = format});
    }

    ~LogCapture() { Logger::Shutdown(); }

    /// The lines since the last call, each with its newline.
    std::vector<std::string> TakeLines() {
        std::vector<Logger::BufferLogEntry> entries;
        mTarget.TakeEntries(entries);
        std::vector<std::string> lines;
        for (Logger::BufferLogEntry& entry : entries)
            lines.push_back(std::move(entry.text));
        return lines;
    }

    /// The same as one text.
    std::string TakeText() {
        std::string text;
        for (const std::string& line : TakeLines())
            text += line;
        return text;
    }

private:
    Logger::BufferLogTarget mTarget;
};

} // namespace Zorv::Testing
