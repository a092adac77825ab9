#pragma once

#include "mivo/Export.h"

#include <string>

namespace mivo {

/// Receives every problem that the library reports. It is called from the host's threads and from the sender
/// thread, possibly at once. A logger that is replaced lives on until the calls in progress have returned.
class MIVO_EXPORT Logger {
public:
    virtual ~Logger();

    virtual void LogError(const std::string& message) = 0;
    virtual void LogWarning(const std::string& message) = 0;
    virtual void LogInfo(const std::string& message) = 0;
};

/// Writes each message as a line to standard output and flushes it.
class MIVO_EXPORT DefaultLogger : public Logger {
public:
    void LogError(const std::string& message) override;
    void LogWarning(const std::string& message) override;
    void LogInfo(const std::string& message) override;
};

/// Takes ownership of `logger`, which is not null, and keeps it until it is replaced or the process exits.
/// When memory runs out, `logger` is deleted, the earlier one stays and `std::bad_alloc` is thrown.
MIVO_EXPORT void RegisterLogger(Logger* logger);

/// Both register a new DefaultLogger.
MIVO_EXPORT void ResetLogger();
MIVO_EXPORT void CleanupLogger();

namespace detail {

/// Registers a DefaultLogger unless there is a logger already.
MIVO_EXPORT void CheckLogger();

/// Pass the text to the registered logger, after CheckLogger.
MIVO_EXPORT void logError(const std::string& text);
MIVO_EXPORT void logWarning(const std::string& text);
MIVO_EXPORT void logInfo(const std::string& text);

} // namespace detail
} // namespace mivo
