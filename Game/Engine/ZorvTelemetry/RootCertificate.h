#pragma once

#include "ZorvStandard/Types.h"

#include <span>

namespace Zorv::Tolvik {

/// The DER form of the certificate that the CMake setting ZORV_TELEMETRY_ROOT_CERTIFICATE names.
extern const std::span<const uint8> kBuiltInRootCertificate;

} // namespace Zorv::Tolvik
