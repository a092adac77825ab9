#pragma once

#include <cstddef>

namespace Zorv::Platform {

/// The stack on which the calling thread handles a fault while this object lives, so that an overflow of its
/// own stack can be handled too. A thread that already has such a stack keeps that one.
///
/// As a local of the thread's outermost function it allocates nothing, and its pages stay untouched until
/// a signal comes. The thread that made it must destroy it.
class SignalStack {
public:
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

private:
    alignas(16) std::byte mMemory[64 * 1024];
};

/// Gives the calling thread a SignalStack for the rest of its life. Returns 0 or an error number.
int EnsureSignalStack();

} // namespace Zorv::Platform
