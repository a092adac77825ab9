#include "ZorvPlatform/Crash/Faults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

std::atomic<FaultHandlers::Handler> gHandler = nullptr;

void OnFaultSignal(int signal, siginfo_t* details, void* context) {
    const int savedError = errno;
    // A signal that a process has sent holds the sender where the address would be.
    const bool hasAddress = (signal == SIGSEGV || signal == SIGBUS) && details->si_code > 0;
    gHandler.load()({.process = getpid(),
                     .thread = gettid(),
                     .signal = signal,
                     .code = details->si_code,
                     .address = hasAddress ? reinterpret_cast<std::uintptr_t>(details->si_addr) : 0,
                     .details = details,
                     .context = static_cast<const ucontext_t*>(context)});
    errno = savedError;
}

bool QueueSignal(pid_t thread, const siginfo_t& details) {
    return syscall(SYS_rt_tgsigqueueinfo, getpid(), thread, details.si_signo, &details) == 0;
}

} // namespace

int FaultHandlers::Save() {
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) {
        if (sigaction(kFaultSignals[i], nullptr, &mSaved[i]) != 0)
            return errno;
    }
    return 0;
}

int FaultHandlers::Install(Handler handler) {
    struct sigaction action {};
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // sigfillset leaves out the signal that suspends threads, whose registers would hide the fault's.
    std::memset(&action.sa_mask, 0xFF, sizeof action.sa_mask);

    gHandler = handler;
    mInstalled = true;
    for (const int signal : kFaultSignals) {
        if (sigaction(signal, &action, nullptr) != 0)
            return errno;
    }
    return 0;
}

void FaultHandlers::Restore() {
    if (!mInstalled.exchange(false))
        return;
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        sigaction(kFaultSignals[i], &mSaved[i], nullptr);
}

void FaultHandlers::PassOn(const Fault& fault) const {
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) {
        if (kFaultSignals[i] == fault.signal)
            sigaction(fault.signal, &mSaved[i], nullptr);
    }
    // Returning alone would repeat a bad access, but neither a breakpoint nor a signal that was sent.
    QueueSignal(fault.thread, *fault.details);
}

FaultHandlerKind CurrentFaultHandler(int signal) {
    struct sigaction action {};
    const bool isFault = std::ranges::count(kFaultSignals, signal) != 0;
    if (!isFault || sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_DFL ||
        action.sa_handler == SIG_IGN)
        return FaultHandlerKind::None;
    return action.sa_flags & SA_SIGINFO ? FaultHandlerKind::Detailed : FaultHandlerKind::Plain;
}

bool RaiseFault(pid_t thread, int signal, int code, std::uint64_t address) {
    siginfo_t details{};
    details.si_signo = signal;
    details.si_code = thread == gettid() ? code : SI_QUEUE;
    details.si_addr = reinterpret_cast<void*>(address);
    return QueueSignal(thread, details);
}

void MakeFaultsFatal() {
    // The kernel answers a fault whose signal is blocked with the default action.
    sigset_t faults;
    sigemptyset(&faults);
    for (const int signal : kFaultSignals)
        sigaddset(&faults, signal);
    pthread_sigmask(SIG_BLOCK, &faults, nullptr);
}

} // namespace Zorv::Platform
