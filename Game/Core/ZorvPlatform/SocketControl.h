#pragma once

#include "ZorvPlatform/Deadline.h"

// What the portable socket calls leave to each system.

namespace Zorv::Platform {

/// Makes an `accept` on this listening socket fail, one that is blocked included. The socket stays open.
void InterruptListener(int socket);

/// Waits until all that was written to a connected socket has left for its peer, the connection has broken
/// or the deadline has passed.
void WaitUntilSent(int socket, const Deadline& deadline);

} // namespace Zorv::Platform
