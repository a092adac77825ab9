#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>

#include <sys/types.h>

// Catching the faults of this process. Everything here may be called in a signal handler.

namespace Zorv::Platform {

inline constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

struct Fault {
    pid_t process = 0;
    pid_t thread = 0;
    int signal = 0;
    int code = 0;              ///< The signal's `si_code`.
    std::uint64_t address = 0; ///< What a bad access tried to reach; otherwise 0.

    /// These two live as long as the thread stays in its signal handler.
    const siginfo_t* details = nullptr;
    const ucontext_t* context = nullptr;
};

/// Takes over the fault signals, and remembers who had them.
class FaultHandlers {
public:
    /// Runs on the faulting thread, on its SignalStack if it has one, with every signal blocked.
    using Handler = void (*)(const Fault& fault);

    // These two return 0 or an error number.
    int Save();
    int Install(Handler handler);

    /// Puts back what Save found, if Install has been called since the last Restore.
    void Restore();

    /// Inside the handler: the fault goes to whoever had its signal before, once the handler has returned.
    void PassOn(const Fault& fault) const;

private:
    std::array<struct sigaction, kFaultSignals.size()> mSaved{};
    std::atomic<bool> mInstalled = false;
};

enum class FaultHandlerKind {
    None,     ///< Also for a signal that is no fault.
    Plain,    ///< Is told the signal's number only.
    Detailed, ///< Is told the code and the address too.
};

FaultHandlerKind CurrentFaultHandler(int signal);

/// Sends a fault signal to a thread of this process. The kernel lets a thread choose the code only for
/// itself; another thread sees SI_QUEUE. False when there is no such thread.
bool RaiseFault(pid_t thread, int signal, int code, std::uint64_t address);

/// From now on, a fault of the calling thread ends the process at once, whatever handlers there are.
void MakeFaultsFatal();

} // namespace Zorv::Platform
