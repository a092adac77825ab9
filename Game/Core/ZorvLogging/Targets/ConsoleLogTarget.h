#pragma once

#include "ZorvLogging/Targets/LogTarget.h"

#include <cstdio>

namespace Zorv {

class Logger::BaseConsoleLogTarget : public LogTarget {
protected:
    explicit BaseConsoleLogTarget(const LogTargetSettings& settings = {.name = "BaseConsoleLogTarget"})
        : LogTarget(settings) {}

    /// Does not flush. Returns true.
    bool WriteTo(FILE* stream, const LogRecord* record);
};

/// Starts out taking group DBG but not GEN.
class Logger::StdErrLogTarget : public BaseConsoleLogTarget {
public:
    StdErrLogTarget();
    ~StdErrLogTarget() override { Unregister(); }

    bool Write(const LogRecord* record) override { return WriteTo(stderr, record); }
};

/// Starts out taking group GEN but not DBG, as the bare message.
class Logger::StdOutLogTarget : public BaseConsoleLogTarget {
public:
    StdOutLogTarget();
    ~StdOutLogTarget() override { Unregister(); }

    bool Write(const LogRecord* record) override { return WriteTo(stdout, record); }
};

} // namespace Zorv
