#pragma once

#include <csignal>

#include <sys/types.h>

// Stopping the threads of a process that has crashed. There is no way back. Nothing here allocates, takes a
// lock or needs the right to trace.

namespace Zorv::Platform {

/// An entry in the list of stopped threads. It lies on its thread's stack and never changes.
struct SuspendedThread {
    pid_t id = 0;
    const ucontext_t* context = nullptr;
    const SuspendedThread* next = nullptr;
};

/// Joins the list with these registers.
[[noreturn]] void SuspendCurrentThread(const ucontext_t& context);

/// Stops every other thread, also those that block all signals, and returns the list. A thread that is stuck
/// in the kernel is left out after four seconds; it stops when it comes back.
const SuspendedThread* SuspendOtherThreads();

} // namespace Zorv::Platform
