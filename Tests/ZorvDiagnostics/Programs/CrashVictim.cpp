// Usage: CrashVictim SCENARIO FLAGS PATH
//
// Initializes the crash handler with the flags and the path, and crashes in the named way. Two more threads
// are running by then. The callback appends what it finds to the file "events".

#include "ZorvConcurrency/MultiProcess/Thread.h"
#include "ZorvDiagnostics/Crash/CrashHandler.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorv;

namespace {

std::atomic<long> gSpins = 0;
std::atomic<int> gReady = 0;
void (*gAfterCallback)() = nullptr;

void Record(std::string_view event) {
    const Platform::UniqueDescriptor file(open("events", O_WRONLY | O_CREAT | O_APPEND, 0600));
    Platform::WriteAll(file.Get(), event);
}

// The faults are written in assembly, so that no compiler or sanitizer sees them coming. Each leaves its own
// address in R13, a pattern in R12 and XMM7, and that pattern just below the stack pointer.
#define FAULT(instruction)                                                                                   \
    asm volatile(                                                                                            \
        "movabs $0x0123456789ABCDEF, %%r12; movq %%r12, %%xmm7; mov %%r12, -8(%%rsp); xor %%ecx, %%ecx;"     \
        "lea 1f(%%rip), %%r13; 1: " instruction ::                                                           \
            : "rax", "rcx", "rdx", "r12", "r13", "xmm7", "memory")

void WriteNowhere() {
    FAULT("movl $1, 0x1234");
}

void ReadPastEndOfFile() {
    const void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, open("empty", O_RDWR | O_CREAT, 0600), 0);
    static_cast<void>(*static_cast<const volatile char*>(page));
}

[[gnu::noinline]] int Recurse(const volatile char* outer) {
    volatile char frame[1024] = {*outer};
    return gSpins < 0 ? 0 : Recurse(frame) + frame[1];
}

void OverflowStack(void* = nullptr) {
    const char start = 0;
    Recurse(&start);
}

void Limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

void WaitUntilReady(int threads) {
    while (gReady < threads)
        std::this_thread::yield();
}

/// One thread spins and one waits for any signal. Both block all that they can.
void StartBystanders() {
    for (const bool spins : {true, false}) {
        std::thread([spins] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, nullptr);
            for (++gReady;; std::this_thread::yield()) {
                int signal = 0;
                if (spins)
                    gSpins.fetch_add(1, std::memory_order_relaxed);
                else
                    sigwait(&all, &signal);
            }
        }).detach();
    }
    WaitUntilReady(2);
}

void CrashTogether() {
    const auto crash = [](void*) {
        ++gReady;
        WaitUntilReady(23);
        WriteNowhere();
    };
    for (int i = 0; i < 20; ++i)
        threadCreateDetached(crash, nullptr, {});
    ++gReady;
}

void CrashInChildFirst() {
    const pid_t child = fork();
    if (child == 0) {
        FAULT("int3");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Record(WIFSIGNALED(status) && WTERMSIG(status) == SIGTRAP ? "child trapped\n" : "child went on\n");
    Record(access("crash.dmp", F_OK) == 0 ? "dump\n" : "no dump\n");
    WriteNowhere();
}

void CrashWithoutResources() {
    pthread_atfork([] { _exit(1); }, nullptr, nullptr);
    Limit(RLIMIT_NOFILE, 64);
    while (dup(STDERR_FILENO) >= 0) {
    }
    SetMemoryHooks([](uint_size, void*) -> void* { _exit(2); }, nullptr, nullptr, nullptr, nullptr);
    WriteNowhere();
}

constexpr std::pair<std::string_view, void (*)()> kScenarios[] = {
    {"BadAccess", WriteNowhere},
    {"BusError", ReadPastEndOfFile},
    {"FailedAssertion", [] { ZORV_ASSERT(gSpins < 0); }},
    {"IllegalInstruction", [] { FAULT("ud2"); }},
    {"DivisionByZero", [] { FAULT("div %%ecx"); }},
    {"Breakpoint", [] { FAULT("int3"); }},
    {"StackOverflow", [] { OverflowStack(); }},
    {"StackOverflowOnThread", [] { threadCreateDetached(OverflowStack, nullptr, {}); }},
    {"TwentyThreads", CrashTogether},
    {"WildStackPointer", [] { FAULT("mov $-8, %%rsp; movl $1, 0x1234"); }},
    {"ChildFirst", CrashInChildFirst},
    {"NoResources", CrashWithoutResources},
    {"FullDisk", [] { Limit(RLIMIT_FSIZE, 4096), WriteNowhere(); }},
    {"CallbackCrashes", [] { gAfterCallback = WriteNowhere, WriteNowhere(); }},
};

/// It repairs nothing, so a fault that reaches it would come again for ever.
void EarlierHandler(int) {}

void OnCrash() {
    const long spins = gSpins.load(std::memory_order_relaxed);
    poll(nullptr, 0, 20);
    struct sigaction action {};
    sigaction(SIGSEGV, nullptr, &action);
    Record(gSpins.load(std::memory_order_relaxed) == spins ? "callback: stopped" : "callback: running");
    Record(action.sa_handler == EarlierHandler ? ", restored\n" : ", not restored\n");
    if (gAfterCallback)
        gAfterCallback();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 1;
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_STACK, 1024 * 1024);
    std::signal(SIGSEGV, EarlierHandler);
    std::signal(SIGTRAP, SIG_DFL);

    // What is tested is a handler that has been up and down before.
    CrashHandler& handler = CrashHandler::GetInstance();
    const auto flags = static_cast<CrashHandlerFlags>(std::atoi(argv[2])) | kCrashUnderDebugger;
    handler.Initialize("earlier", kCrashWriteMinidump | kCrashUnderDebugger);
    handler.Uninitialize();
    if (!handler.Initialize(argv[3], flags, OnCrash))
        return 1;

    handler.SetMetadata("State", "starting up");
    StartBystanders();
    handler.SetMetadata("State", argv[1]);
    for (const auto& [name, crash] : kScenarios) {
        if (name == argv[1])
            crash();
    }
    sleep(60);
    _exit(1);
}
