#pragma once

#include "ZorvStandard/SystemHooks/Socket.h"

#include <memory>
#include <optional>

/// A socket that is closed when its last user lets go, so that no thread can meet a reused descriptor.
using VantorSocket = std::shared_ptr<const Zorv::Socket>;

/// Takes `socket` over; null when it is not valid. A failed close is logged with that tag and warning.
VantorSocket VantorSocket_Adopt(Zorv::Socket socket, const char* closeTag, const char* closeWarning);

/// Empty for a number that is no port.
std::optional<uint16> VantorSocket_ToPort(int port);
