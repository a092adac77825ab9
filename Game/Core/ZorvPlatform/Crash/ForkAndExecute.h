#pragma once

#include <sys/types.h>

namespace Zorv::Platform {

/// Starts the program at `arguments[0]` from a process that has crashed: it allocates nothing, takes no lock
/// and runs no fork handlers. The list ends with a null pointer.
///
/// The child inherits descriptors 0 to 2 only and starts with default signal handling. When the program
/// cannot be executed, the child exits with 127. Returns the child's id, or -1.
pid_t ForkAndExecute(char* const* arguments);

} // namespace Zorv::Platform
