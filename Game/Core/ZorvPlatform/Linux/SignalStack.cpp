#include "ZorvPlatform/SignalStack.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace Zorv::Platform {
namespace {

/// Null when the calling thread has none.
void* CurrentSignalStack() {
    stack_t current{};
    sigaltstack(nullptr, &current);
    return current.ss_flags & SS_DISABLE ? nullptr : current.ss_sp;
}

struct SignalStackDeleter {
    void operator()(SignalStack* stack) const {
        stack->~SignalStack();
        std::free(stack);
    }
};

} // namespace

SignalStack::SignalStack() {
    const stack_t stack{mMemory, 0, sizeof mMemory};
    if (!CurrentSignalStack())
        sigaltstack(&stack, nullptr);
}

SignalStack::~SignalStack() {
    const stack_t none{nullptr, SS_DISABLE, 0};
    if (CurrentSignalStack() == mMemory)
        sigaltstack(&none, nullptr);
}

int EnsureSignalStack() {
    if (CurrentSignalStack())
        return 0;

    // Not from `new`: the host may replace its allocator before the thread ends.
    thread_local std::unique_ptr<SignalStack, SignalStackDeleter> stack;
    void* memory = std::malloc(sizeof(SignalStack));
    if (!memory)
        return ENOMEM;
    stack.reset(::new (memory) SignalStack);
    return CurrentSignalStack() ? 0 : errno;
}

} // namespace Zorv::Platform
