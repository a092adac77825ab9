#pragma once

#include "mivo/Logger.h"

namespace Zorv::Tolvik {

/// Passes the telemetry library's messages to the engine log, in group DBG; information also goes to GEN.
class Logger : public mivo::Logger {
public:
    void LogError(const std::string& message) override;
    void LogWarning(const std::string& message) override;
    void LogInfo(const std::string& message) override;
};

} // namespace Zorv::Tolvik
