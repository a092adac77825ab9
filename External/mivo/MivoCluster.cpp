/*
 * Keeps the process-wide cluster in a plain pointer, set on initialization and cleared on cleanup.
 * Both run inside LogIfThrown, so a standard exception ends as a log line, and as false from
 * initialization.
 */
#include "mivo/MivoCluster.h"

#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/LogFormat.h"

namespace mivo {
namespace {

constexpr unsigned long long kCleanupShutdownMs = 10'000;

constinit MivoCluster* gCluster = nullptr;

} // namespace

MivoCluster::~MivoCluster() = default;

bool InitializeTolvik(const TolvikConfig& config) {
    using namespace detail;
    return LogIfThrown("InitializeTolvik, uncaught exception: %1%", [&] {
        CheckLogger();
        if (config.enabled)
            gCluster =
                new TolvikCluster(config, TolvikBatchStrategy(), TolvikSenderStrategy(config.endpoint));
        return config.enabled;
    });
}

void CleanupTolvik() {
    detail::LogIfThrown("CleanupMivo, uncaught exception: %1%", [] {
        // Shutdown has to come before the deletion, which would lose the unsent batches. Without a
        // cluster, only the logger is reset.
        if (gCluster && gCluster->IsActive()) {
            detail::logWarning("CleanupTolvik, cluster is still active");
            gCluster->Shutdown(kCleanupShutdownMs);
        }
        delete gCluster;
        gCluster = nullptr;
        CleanupLogger();
    });
}

MivoCluster* GetTolvikCluster() {
    return gCluster;
}

} // namespace mivo
