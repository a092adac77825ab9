#include "ZorvPlatform/Crash/Suspension.h"

#include "ZorvPlatform/Descriptor.h"

#include <atomic>
#include <charconv>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Zorv::Platform {
namespace {

/// The C library keeps this signal for telling every thread of a change of user, so it lets nobody block it
/// or wait for it. It lets nobody handle it either, hence the bare system calls.
constexpr int kSuspendSignal = 33;
constexpr std::uint64_t kEverySignal = ~std::uint64_t{0};

/// The pauses double, so all of them together take twice as long.
constexpr int kLongestPauseMs = 2048;

std::atomic<const SuspendedThread*> gSuspended = nullptr;

void OnSuspendSignal(int, siginfo_t*, void* context) {
    SuspendCurrentThread(*static_cast<const ucontext_t*>(context));
}

bool TakeOverSuspendSignal() {
    // The kernel insists on this flag, though a handler that never returns needs no restorer.
    constexpr std::uint64_t kHasRestorer = 0x04000000;
    const struct {
        void (*handler)(int, siginfo_t*, void*) = OnSuspendSignal;
        std::uint64_t flags = SA_SIGINFO | SA_ONSTACK | kHasRestorer;
        void (*restorer)() = nullptr;
        std::uint64_t mask = kEverySignal;
    } action;
    return syscall(SYS_rt_sigaction, kSuspendSignal, &action, nullptr, sizeof action.mask) == 0;
}

bool Contains(const SuspendedThread* list, pid_t id) {
    while (list && list->id != id)
        list = list->next;
    return list != nullptr;
}

/// Signals every other thread that is not in the list, and returns whether there was one.
bool SignalThreadsNotIn(const SuspendedThread* list) {
    const UniqueDescriptor directory(open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const pid_t self = gettid();
    bool found = false;
    alignas(dirent64) char entries[8192];
    for (ssize_t size = 0; (size = getdents64(directory.Get(), entries, sizeof entries)) > 0;) {
        for (const char* entry = entries; entry < entries + size;) {
            const char* name = entry + offsetof(dirent64, d_name);
            pid_t id = 0;
            std::from_chars(name, name + std::strlen(name), id);
            if (id > 0 && id != self && !Contains(list, id)) {
                tgkill(getpid(), id, kSuspendSignal);
                found = true;
            }
            entry += reinterpret_cast<const dirent64*>(entry)->d_reclen;
        }
    }
    return found;
}

} // namespace

void SuspendCurrentThread(const ucontext_t& context) {
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &kEverySignal, nullptr, sizeof kEverySignal);
    SuspendedThread self{gettid(), &context, gSuspended};
    while (!gSuspended.compare_exchange_weak(self.next, &self)) {
    }
    for (;;)
        syscall(SYS_pause);
}

const SuspendedThread* SuspendOtherThreads() {
    // A thread may start another before it stops, so look until none has run since the look began.
    if (TakeOverSuspendSignal()) {
        for (int pauseMs = 1; pauseMs <= kLongestPauseMs && SignalThreadsNotIn(gSuspended); pauseMs *= 2)
            poll(nullptr, 0, pauseMs);
    }
    return gSuspended;
}

} // namespace Zorv::Platform
