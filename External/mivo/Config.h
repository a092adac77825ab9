#pragma once

#include "mivo/Export.h"

#include <openssl/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Fields called reserved are carried along and have no effect.

namespace mivo {

/// Where batches go.
struct MIVO_EXPORT TolvikEndpoint {
    std::string url;
    std::array<std::uint32_t, 2> reserved = {5000, 5000};
    /// For the engine's front end, which owns that certificate. This library does not read it.
    bool useBuiltInCertificate = false;
    /// Trusted beside the system's. Borrowed: they must live until the cluster is deleted.
    std::vector<X509*> certificates;
};

/// How a cluster labels, batches and retries.
struct MIVO_EXPORT AsyncClusterConfig {
    /// Written into every event.
    std::string hostname;
    std::string application;

    std::uint32_t maxEventsPerBatch = 300;
    std::uint32_t reserved1 = 100'000;
    /// While this many batches wait for the sender, a new one is lost.
    std::uint32_t maxQueuedBatches = 300;
    /// How long after the last batch Update closes one that is not full.
    std::uint32_t flushIntervalMs = 5000;
    /// The longest single wait of the sender thread for a batch.
    std::uint32_t queueWaitMs = 5000;
    /// The bounds of the random pause after a sender could not be created.
    std::uint32_t senderRetryMinMs = 30'000;
    std::uint32_t senderRetryMaxMs = 60'000;
    /// The bounds of the random pause after a batch's first failed attempt. Each further failure doubles
    /// them.
    std::uint32_t sendRetryMinMs = 1000;
    std::uint32_t sendRetryMaxMs = 3000;
    std::uint32_t reserved9 = 600'000;
    std::uint32_t reserved10 = 900'000;
    /// Attempts for each batch, after which it is lost.
    std::uint32_t sendAttempts = 5;
    std::uint32_t reserved12 = 3;
};

/// The argument of InitializeTolvik.
struct MIVO_EXPORT TolvikConfig : AsyncClusterConfig {
    TolvikEndpoint endpoint;
    bool enabled = true;
};

} // namespace mivo
