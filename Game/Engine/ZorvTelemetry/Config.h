#pragma once

#include "ZorvStandard/Types.h"
#include "mivo/Config.h"

namespace Zorv::Tolvik {

/// The telemetry settings that the engine may choose. mivo/Config.h tells what each does.
struct Config {
    bool enabled = true;
    std::string url;
    /// Trust kBuiltInRootCertificate beside the system's certificates.
    bool useBuiltInCertificate = false;
    std::string hostname;
    std::string application;
    std::array<uint32, 2> endpointReserved = {5000, 5000};
    uint32 maxEventsPerBatch = 300;
    uint32 flushIntervalMs = 5000;
    uint32 queueWaitMs = 5000;
};

/// The game client's settings: not enabled, and posting to the host that the CMake setting
/// ZORV_TELEMETRY_HOST names. The numbers stay as they are.
void SetClientDefaults(Config& config);

/// Copy the fields of Config; the other fields of the library's record are left alone.
void FromMivoConfig(Config& to, const mivo::TolvikConfig& from);
void ToMivoConfig(mivo::TolvikConfig& to, const Config& from);

} // namespace Zorv::Tolvik
