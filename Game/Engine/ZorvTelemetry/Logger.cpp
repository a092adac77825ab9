#include "ZorvTelemetry/Logger.h"

#include "ZorvLogging/Log.h"

namespace Zorv::Tolvik {
namespace {

void Forward(LogLevel level, LogGroupMask groups, const std::string& message) {
    Log(level, groups, "Tolvik: %s\n", message.c_str());
}

} // namespace

void Logger::LogError(const std::string& message) {
    Forward(kLogError, kLogGroupDBG, message);
}

void Logger::LogWarning(const std::string& message) {
    Forward(kLogWarn, kLogGroupDBG, message);
}

void Logger::LogInfo(const std::string& message) {
    Forward(kLogOkay, kLogGroupDBG | kLogGroupGEN, message);
}

} // namespace Zorv::Tolvik
