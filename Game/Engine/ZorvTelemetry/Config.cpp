#include "ZorvTelemetry/Config.h"

#include <tuple>

namespace Zorv::Tolvik {
namespace {

// The two lists match field by field.

auto EngineFields(auto& config) {
    return std::tie(config.enabled, config.url, config.useBuiltInCertificate, config.endpointReserved,
                    config.hostname, config.application, config.maxEventsPerBatch, config.flushIntervalMs,
                    config.queueWaitMs);
}

auto MivoFields(auto& config) {
    return std::tie(config.enabled, config.endpoint.url, config.endpoint.useBuiltInCertificate,
                    config.endpoint.reserved, config.hostname, config.application, config.maxEventsPerBatch,
                    config.flushIntervalMs, config.queueWaitMs);
}

} // namespace

void SetClientDefaults(Config& config) {
    config.enabled = false;
    config.url = "https://" ZORV_TELEMETRY_HOST "/messages";
    config.useBuiltInCertificate = false;
    config.hostname = "unknown_host";
    config.application = "qel_game_client";
}

void FromMivoConfig(Config& to, const mivo::TolvikConfig& from) {
    EngineFields(to) = MivoFields(from);
}

void ToMivoConfig(mivo::TolvikConfig& to, const Config& from) {
    MivoFields(to) = EngineFields(from);
}

} // namespace Zorv::Tolvik
