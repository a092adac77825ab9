#include "mivo/Logger.h"

#include <boost/shared_ptr.hpp>

#include <iostream>
#include <mutex>

#include <pthread.h>

namespace mivo {
namespace {

using LoggerPtr = boost::shared_ptr<Logger>;

/// Never destroyed, because a sender thread may still log while the process exits.
union Registry {
    constexpr Registry() : logger() {}
    ~Registry() {}

    LoggerPtr logger; ///< Guarded by gRegistryMutex.
};

constinit std::mutex gRegistryMutex;
constinit Registry gRegistry;

/// Returns the earlier logger, so that its destructor runs outside the lock.
LoggerPtr Exchange(LoggerPtr logger) {
    const std::scoped_lock lock(gRegistryMutex);
    gRegistry.logger.swap(logger);
    return logger;
}

const struct ReleaseAtExit {
    ~ReleaseAtExit() { Exchange({}); }
} gReleaseAtExit;

/// A child forked while another thread, a sender or the host's, had the registry would find it taken for
/// ever. Its holders only copy or swap a pointer, so a fork waits a moment for it.
const struct ForkHandlers {
    ForkHandlers() {
        const auto unlock = [] { gRegistryMutex.unlock(); };
        pthread_atfork([] { gRegistryMutex.lock(); }, unlock, unlock);
    }
} gForkHandlers;

LoggerPtr CurrentLogger() {
    const std::scoped_lock lock(gRegistryMutex);
    if (!gRegistry.logger)
        gRegistry.logger.reset(new DefaultLogger);
    return gRegistry.logger;
}

void PrintLine(const std::string& message) {
    // In one piece, so that the lines of two threads do not mix.
    const std::string line = message + '\n';
    std::cout.write(line.data(), std::ssize(line)).flush();
}

} // namespace

Logger::~Logger() = default;

void DefaultLogger::LogError(const std::string& message) {
    PrintLine(message);
}

void DefaultLogger::LogWarning(const std::string& message) {
    PrintLine(message);
}

void DefaultLogger::LogInfo(const std::string& message) {
    PrintLine(message);
}

void RegisterLogger(Logger* logger) {
    Exchange(LoggerPtr(logger));
}

void ResetLogger() {
    RegisterLogger(new DefaultLogger);
}

void CleanupLogger() {
    ResetLogger();
}

namespace detail {

void CheckLogger() {
    CurrentLogger();
}

void logError(const std::string& text) {
    CurrentLogger()->LogError(text);
}

void logWarning(const std::string& text) {
    CurrentLogger()->LogWarning(text);
}

void logInfo(const std::string& text) {
    CurrentLogger()->LogInfo(text);
}

} // namespace detail
} // namespace mivo
