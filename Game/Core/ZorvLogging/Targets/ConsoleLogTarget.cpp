/*
 * Writes formatted lines to the two standard streams; the targets share WriteTo and differ in
 * stream, starting filter and format.
 */
#include "ZorvLogging/Targets/ConsoleLogTarget.h"

#include "ZorvPlatform/SigpipeGuard.h"

namespace Zorv {

bool Logger::BaseConsoleLogTarget::WriteTo(FILE* stream, const LogRecord* record) {
    const std::scoped_lock lock(mMutex);
    // Either stream may be a pipe whose reader has gone, where a write raises SIGPIPE.
    const Platform::SigpipeGuard noSigpipe;
    std::fputs(Line(*this, record).text, stream);
    return true;
}

Logger::StdErrLogTarget::StdErrLogTarget()
    : BaseConsoleLogTarget({"StdErrLogTarget", kLogWarn, kLogGroupDBG, kLogGroupGEN, "#E(#T): #L| #M"}) {}

Logger::StdOutLogTarget::StdOutLogTarget()
    : BaseConsoleLogTarget({"StdOutLogTarget", kLogWarn, kLogGroupGEN, kLogGroupDBG, "#M"}) {}

} // namespace Zorv
