#include "ZorvDiagnostics/Crash/CrashHandler.h"

#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/HashFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Zorv {
namespace {

using namespace Testing;

constexpr CrashHandlerFlags kCatching = kCrashKeepMetadata | kCrashWriteMinidump | kCrashUnderDebugger;

std::string Padded(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
}

std::string Entry(const std::string& key, const std::string& value) {
    return key + "=" + Padded(value, 255) + "\n";
}

std::vector<void (*)(int)> CurrentHandlers() {
    std::vector<void (*)(int)> handlers;
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        handlers.push_back(action.sa_handler);
    }
    return handlers;
}

class CrashSetup : public testing::Test {
protected:
    ~CrashSetup() override { mHandler.Uninitialize(); }

    CrashHandler& mHandler = CrashHandler::GetInstance();
};

TEST_F(CrashSetup, MetadataHasOneFixedSlotForEachKey) {
    ASSERT_TRUE(mHandler.Initialize("a/b/crash", kCrashKeepMetadata));
    EXPECT_EQ(PermissionsOf("a"), 0700);
    EXPECT_EQ(PermissionsOf("a/b"), 0700);
    EXPECT_EQ(PermissionsOf("a/b/crash.kvp"), 0600);

    EXPECT_TRUE(mHandler.SetMetadata("Build", "1.0 and more"));
    EXPECT_TRUE(mHandler.SetMetadata("Long", std::string(300, 'x').c_str()));
    EXPECT_TRUE(mHandler.SetMetadata("build", "2.0"));
    EXPECT_TRUE(mHandler.SetMetadataFloat("Load", 0.5f));
    EXPECT_TRUE(mHandler.AddLogFile("one.txt"));
    EXPECT_TRUE(mHandler.AddLogFile("two.txt"));
    EXPECT_TRUE(mHandler.RegisterMetadataKey("Shown", FNV1HashNoCase("Alias")));
    EXPECT_TRUE(mHandler.RegisterMetadataKey("Unset", 1));
    EXPECT_TRUE(mHandler.SetMetadata("Alias", "value"));
    EXPECT_FALSE(mHandler.SetMetadata(nullptr, "value"));

    const std::string entries = Entry("Build", "2.0") + Entry("Long", std::string(255, 'x')) +
                                Entry("Load", "0.500") + Entry("LogFile1", "one.txt") +
                                Entry("LogFile2", "two.txt") + Entry("Shown", "value") + "Unset=" + '\0';
    EXPECT_EQ(std::string(mHandler.GetMetadataBuffer(), entries.size()), entries);
    EXPECT_TRUE(ReadFile("a/b/crash.kvp") == Padded(entries, 524288));
}

TEST_F(CrashSetup, FullMetadataRefusesOnlyNewKeys) {
    ASSERT_TRUE(mHandler.Initialize("crash", kCrashKeepMetadata));
    const std::string filler(524288 - 257 - 258, 'k');
    EXPECT_TRUE(mHandler.SetMetadata(filler.c_str(), "first"));
    EXPECT_FALSE(mHandler.SetMetadata("ab", "one byte too many"));
    EXPECT_TRUE(mHandler.SetMetadata("a", "fits"));
    EXPECT_FALSE(mHandler.SetMetadata("", "no room"));
    EXPECT_TRUE(mHandler.SetMetadata("a", "again"));
    EXPECT_TRUE(ReadFile("crash.kvp") == Entry(filler, "first") + Entry("a", "again"));
}

TEST_F(CrashSetup, EveryWayOfEndingGivesEverythingBackAndAllowsAFreshStart) {
    ASSERT_TRUE(mHandler.Initialize("crash", kCatching));
    mHandler.Uninitialize();
    const auto handlers = CurrentHandlers();
    const int descriptors = CountOpenDescriptors();
    const int threads = CountThreads();

    for (const auto end : {&CrashHandler::Uninitialize, &CrashHandler::Shutdown}) {
        WriteFile("crash.dmp", "from an earlier run");
        chmod("crash.kvp", 0666);
        ASSERT_TRUE(mHandler.Initialize("other", kCatching));
        EXPECT_TRUE(mHandler.AddLogFile("forgotten"));
        ASSERT_TRUE(mHandler.Initialize("crash", kCatching));
        EXPECT_TRUE(mHandler.AddLogFile("log"));
        EXPECT_NE(CurrentHandlers(), handlers);

        (mHandler.*end)();
        EXPECT_FALSE(mHandler.SetMetadata("LogFile1", "too late"));
        EXPECT_TRUE(ReadFile("crash.kvp") == Padded(Entry("LogFile1", "log"), 524288));
        EXPECT_EQ(PermissionsOf("crash.kvp"), 0600);
        EXPECT_FALSE(std::filesystem::exists("crash.dmp"));
        EXPECT_EQ(CurrentHandlers(), handlers);
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
        EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; }));
    }
}

TEST_F(CrashSetup, ForkedChildShutsDownWithoutTouchingItsParentsDump) {
    ASSERT_TRUE(mHandler.Initialize(".", kCatching | kCrashUniqueNames));
    InChildProcess([&] { mHandler.Uninitialize(); });
    EXPECT_EQ(CountEntries("."), 2);
    mHandler.CloseFiles();
    EXPECT_EQ(CountEntries("."), 1);
}

TEST_F(CrashSetup, UniqueNamesFallBackOnTheTemporaryDirectory) {
    InChildProcess([&] {
        std::filesystem::create_directory("temporary");
        setenv("TMPDIR", "temporary", 1);
        EXPECT_TRUE(mHandler.Initialize("missing", kCrashKeepMetadata | kCrashUniqueNames));
        EXPECT_TRUE(mHandler.Initialize("missing", kCrashKeepMetadata | kCrashUniqueNames));
        EXPECT_EQ(CountEntries("temporary"), 2);
    });
}

TEST_F(CrashSetup, FailuresAreLoggedAndUndone) {
    InChildProcess([&] {
        LogCapture log("#L #G #M");
        const auto handlers = CurrentHandlers();
        const auto expectFailure = [&](const std::string& path, CrashHandlerFlags flags, const char* lines) {
            EXPECT_FALSE(mHandler.Initialize(path.c_str(), flags)) << lines;
            EXPECT_EQ(log.TakeText(), lines);
            EXPECT_FALSE(mHandler.SetMetadata("key", "value"));
            EXPECT_EQ(CurrentHandlers(), handlers);
        };

        WriteFile("file");
        expectFailure("file/a/crash", kCatching,
                      "  WARN DBG Couldn't initialize minidump path. mkdir returned 20\n"
                      "  WARN DBG Couldn't initialize crash metadata file. last error returned 20\n");
        EXPECT_TRUE(mHandler.Initialize("file/a/crash", 0));
        log.TakeText();

        // Two paths of this length are too much for the reporter's command line.
        expectFailure("." + std::string(1000, '/') + "crash", kCatching, "");

        // The metadata file takes the last descriptor.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        const rlimit previous = limit;
        limit.rlim_cur = Platform::UniqueDescriptor(dup(STDERR_FILENO)).Get() + 1;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        expectFailure("crash", kCatching,
                      "  WARN DBG Couldn't install exception handler. mach_port_allocate returned 24\n");
        expectFailure(".", kCatching | kCrashUniqueNames,
                      "  WARN DBG Couldn't initialize minidump file. tempnam returned 24\n");
        setrlimit(RLIMIT_NOFILE, &previous);
    });
    InChildProcess([&] {
        LimitFileSize(4096);
        EXPECT_FALSE(mHandler.Initialize("crash", kCrashKeepMetadata));
    });
}

TEST_F(CrashSetup, TracedProcessKeepsItsSignalsUnlessAskedOtherwise) {
    InChildProcess([&] {
        const auto handlers = CurrentHandlers();
        EXPECT_TRUE(mHandler.Initialize("crash", kCrashWriteMinidump));
        EXPECT_NE(CurrentHandlers(), handlers);

        ASSERT_EQ(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr), 0);
        EXPECT_TRUE(mHandler.Initialize("crash", kCrashKeepMetadata | kCrashWriteMinidump));
        EXPECT_TRUE(mHandler.SetMetadata("key", "value"));
        EXPECT_EQ(CurrentHandlers(), handlers);
        EXPECT_TRUE(mHandler.Initialize("crash", kCrashWriteMinidump | kCrashUnderDebugger));
        EXPECT_NE(CurrentHandlers(), handlers);
    });
}

TEST_F(CrashSetup, SignalStackOfTheHostStaysInPlace) {
    std::thread([&] {
        std::vector<char> memory(128 * 1024);
        const stack_t own{memory.data(), 0, memory.size()};
        stack_t before{};
        stack_t after{};
        ASSERT_EQ(sigaltstack(&own, &before), 0);
        EXPECT_TRUE(mHandler.Initialize("crash", kCatching));
        mHandler.Uninitialize();
        sigaltstack(&before, &after);
        EXPECT_EQ(after.ss_sp, own.ss_sp);
    }).join();
}

siginfo_t gForwarded;

TEST(CatchExceptionRaise, DeclinesOrForwards) {
    const int64 codes[] = {BUS_ADRERR, 0x1234};
    const auto raiseIn = [&](pid_t process) {
        return catch_exception_raise(0, gettid(), process, SIGBUS, codes, 2);
    };
    InChildProcess([&] {
        struct sigaction action {};
        action.sa_sigaction = [](int, siginfo_t* details, void*) { gForwarded = *details; };
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, nullptr);
        EXPECT_EQ(raiseIn(getppid()), 5);
        EXPECT_EQ(gForwarded.si_signo, 0);
        EXPECT_EQ(raiseIn(getpid()), 0);
        EXPECT_EQ(gForwarded.si_code, BUS_ADRERR);
        EXPECT_EQ(gForwarded.si_addr, reinterpret_cast<void*>(0x1234));

        std::signal(SIGBUS, [](int) { _exit(1); });
        EXPECT_EQ(raiseIn(getpid()), 5);
    });

    const auto raiseUnhandled = [&] {
        // The exit must not clear away the test's directory.
        on_exit([](int status, void*) { _exit(status); }, nullptr);
        std::signal(SIGBUS, SIG_DFL);
        raiseIn(getpid());
    };
    EXPECT_EXIT(raiseUnhandled(), testing::ExitedWithCode(5), "");
}

} // namespace
} // namespace Zorv
