#pragma once

#include <sys/types.h>

namespace Zorv::Platform {

/// Starts the program at `arguments[0]` from a process that has crashed: it allocates nothing, takes no lock
/// and runs no fork handlers. The list ends with a null pointer.
///
/// The child inherits descriptors 0 to 2 only and starts with no signal blocked and every signal at its
/// default action, except the two that the C library reserves for its own threads (32 and 33): they cannot be
/// reset here, so one that this process ignores stays ignored in the child. When the program cannot be
/// executed, the child exits with 127. Returns the child's id, or -1.
pid_t ForkAndExecute(char* const* arguments);

} // namespace Zorv::Platform
