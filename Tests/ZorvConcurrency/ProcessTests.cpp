#include "ZorvConcurrency/MultiProcess/Process.h"

#include "Support/TestChild.h"
#include "ZorvConcurrency/MultiProcess/ProcessEnumerator.h"
#include "ZorvPlatform/Descriptor.h"

#include <gmock/gmock.h>

#include <csignal>

#include <sys/socket.h>
#include <sys/stat.h>

namespace Zorv {
namespace {

namespace fs = std::filesystem;
using namespace Testing;
using testing::ElementsAre;

class Processes : public testing::Test {
protected:
    /// Returns once the child has reported.
    ProcessHandle Launch(const std::vector<std::string>& arguments = {}) {
        ProcessHandle child;
        EXPECT_TRUE(processLaunchWithArgs(mProgram.Path(), nullptr, arguments, &child));
        ReportOf(child);
        return child;
    }

    ChildReport ReportOf(const ProcessHandle& child) { return mProgram.ReportOf(processGetId(child)); }

    static int ExitCodeOf(const ProcessHandle& child) {
        int code = 0;
        EXPECT_EQ(processWait(child, kPatienceMs), 3);
        EXPECT_EQ(processGetExitCode(child, code), 0);
        return code;
    }

    TestChildProgram mProgram{"bin dir"};
};

TEST_F(Processes, ChildStartsCleanWithItsArgumentsAndDirectory) {
    const std::string relative = "bin dir/" + mProgram.Name();
    chmod(mProgram.Path(), 0600);
    fs::create_directory("elsewhere");
    const Platform::UniqueDescriptor inheritable(socket(AF_INET, SOCK_STREAM, 0));
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);

    const char* arguments[] = {"exit=7", "two words", ""};
    ProcessHandle child;
    EXPECT_TRUE(processLaunch(relative.c_str(), "elsewhere", 3, arguments, &child));
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    std::signal(SIGPIPE, previous);

    EXPECT_EQ(ExitCodeOf(child), 7);
    ChildReport report = ReportOf(child);
    EXPECT_THAT(report.arguments, ElementsAre(relative, "exit=7", "two words", ""));
    EXPECT_EQ(report.facts["directory"], Absolute("elsewhere"));
    EXPECT_EQ(report.facts["marker"], "true");
    EXPECT_EQ(report.facts["extraDescriptors"], "0");
    EXPECT_EQ(report.facts["defaultSignals"], "1");
    EXPECT_EQ(PermissionsOf(mProgram.Path()), 0755u);
}

TEST_F(Processes, FirstArgumentCanBeThePathAndAnInheritedMarkerStays) {
    setenv("zorv_launched", "earlier", 1);
    ProcessHandle child;
    EXPECT_TRUE(processLaunchWithArgs(nullptr, nullptr, {mProgram.Path(), "x"}, &child));
    unsetenv("zorv_launched");
    ChildReport report = ReportOf(child);
    EXPECT_THAT(report.arguments, ElementsAre(mProgram.Path(), mProgram.Path(), "x"));
    EXPECT_EQ(report.facts["marker"], "earlier");
}

TEST_F(Processes, AFailedLaunchLeavesTheHandleAlone) {
    ProcessHandle child = Launch();
    const uint32 id = processGetId(child);
    WriteFile("not a program", "text");
    EXPECT_FALSE(processLaunch(nullptr, nullptr, 0, nullptr, &child));
    EXPECT_FALSE(processLaunch("missing", nullptr, 0, nullptr, &child));
    EXPECT_FALSE(processLaunch("not a program", nullptr, 0, nullptr, &child));
    EXPECT_FALSE(processLaunch(mProgram.Path(), "missing", 0, nullptr, &child));
    EXPECT_EQ(processGetId(child), id);
}

TEST_F(Processes, WaitThenKill) {
    int code = 0;
    EXPECT_EQ(processWait(ProcessHandle(), kWaitForever), 3);
    EXPECT_EQ(processGetExitCode(ProcessHandle(), code), 1);
    EXPECT_FALSE(processKill(ProcessHandle()));

    const ProcessHandle child = Launch();
    EXPECT_GE(MillisecondsTaken([&] { EXPECT_EQ(processWait(child, 50), 2); }), 50);
    EXPECT_EQ(processGetExitCode(child, code), 2);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(processWaitById(processGetId(child), 10), 2);
    EXPECT_TRUE(processKill(child));
    EXPECT_EQ(processWaitById(processGetId(child), kWaitForever), 3);
    EXPECT_EQ(ExitCodeOf(child), SIGKILL);
    EXPECT_FALSE(processKill(child));
}

TEST_F(Processes, ADroppedChildRunsOnAndLeavesNoZombie) {
    const uint32 id = processGetId(Launch());
    EXPECT_TRUE(processIsApplicationRunning(id));
    mProgram.Quit();
    EXPECT_TRUE(Eventually([&] { return !fs::exists("/proc/" + std::to_string(id)); }));
}

TEST_F(Processes, WaitByIdCollectsAChildThatTheHostForked) {
    const pid_t child = fork();
    if (child == 0)
        _exit(execl(mProgram.Path(), mProgram.Path(), nullptr));
    const auto id = static_cast<uint32>(child);
    EXPECT_EQ(processWaitById(id, 20), 2);
    mProgram.Quit();
    EXPECT_EQ(processWaitById(id, kPatienceMs), 3);
    EXPECT_EQ(processWaitById(id, kWaitForever), 0);
    EXPECT_EQ(processWaitById(id, 1), 3);
    EXPECT_EQ(processWaitById(id, 0), 2);
}

TEST(ProcessIds, GroupIdsAreRefused) {
    // In a session of its own, and with no id that could reach beyond it should the guard ever break.
    InChildProcess([] {
        ASSERT_FALSE(IsSingleProcessId(0) || IsSingleProcessId(UINT32_MAX) || IsSingleProcessId(1u << 31));
        const auto ownGroup = static_cast<uint32>(-setsid());
        ASSERT_NE(ownGroup, 1u);
        EXPECT_FALSE(processKillById(0));
        EXPECT_FALSE(processKillById(ownGroup));
        EXPECT_FALSE(processTerminateTree(ownGroup));
        EXPECT_EQ(processWaitById(0, 10), 0);
        EXPECT_EQ(processWaitById(ownGroup, 10), 0);
    });
}

TEST_F(Processes, EnumerationShowsPathAndParentAndCanStop) {
    const ProcessHandle child = Launch();
    struct Search {
        uint32 id;
        int visitsAfterMatch = -1;
        std::string found = {};
    } search{processGetId(child)};
    EXPECT_TRUE(processEnumerate(&search, [](void* context, const ProcessInfo& info) {
        Search& search = *static_cast<Search*>(context);
        search.visitsAfterMatch += info.processId >= search.id;
        if (info.processId == search.id)
            search.found =
                std::string(info.path) + "|" + info.baseName + "|" + std::to_string(info.parentProcessId);
        return search.found.empty();
    }));
    EXPECT_EQ(search.found, mProgram.Path() + ("|" + mProgram.Name()) + "|" + std::to_string(getpid()));
    EXPECT_EQ(search.visitsAfterMatch, 0);
}

TEST_F(Processes, TerminateKillsEveryMatchAndNothingElse) {
    const TestChildProgram other;
    ProcessHandle bystander;
    ASSERT_TRUE(processLaunch(other.Path(), nullptr, 0, nullptr, &bystander));

    std::string upperCaseName = mProgram.Name();
    std::transform(upperCaseName.begin(), upperCaseName.end(), upperCaseName.begin(), toupper);
    for (const std::string& name : {upperCaseName, std::string(mProgram.Path())}) {
        const ProcessHandle first = Launch();
        const ProcessHandle second = Launch();
        EXPECT_TRUE(processTerminate(name.c_str(), true, 0));
        EXPECT_EQ(ExitCodeOf(first), SIGKILL);
        EXPECT_EQ(ExitCodeOf(second), SIGKILL);
        EXPECT_FALSE(processTerminate(name.c_str(), true, 0));
    }
    EXPECT_TRUE(processIsRunning(bystander));
}

TEST_F(Processes, AReplacedExecutableStillMatchesItsPath) {
    const ProcessHandle child = Launch();
    fs::rename(CopyProgram("TestChild"), mProgram.Path());
    EXPECT_TRUE(processTerminate(mProgram.Path(), true, kPatienceMs));
    EXPECT_FALSE(processIsRunning(child));
}

TEST(ProcessNames, OwnProcessMatchesOnlyWhenNotExcluded) {
    struct Counter : ProcessNameMatchEnumerator {
        using ProcessNameMatchEnumerator::ProcessNameMatchEnumerator;
        bool Visit(const ProcessInfo& info) override {
            sawSelf = sawSelf || (Matches(info) && info.processId == processGetCurrentId());
            return true;
        }
        bool sawSelf = false;
    };
    char path[kMaxPath];
    ASSERT_TRUE(processGetExecutablePath(sizeof path, path));
    for (const bool excludeSelf : {false, true}) {
        Counter counter(path, excludeSelf);
        EXPECT_TRUE(EnumerateProcesses(counter));
        EXPECT_EQ(counter.sawSelf, !excludeSelf);
    }
}

TEST_F(Processes, TreeTerminationTakesDescendantsButNoSibling) {
    const ProcessHandle root = Launch({"descendants=2"});
    ASSERT_TRUE(Eventually([&] { return mProgram.Started().size() == 3; }));
    const std::vector<unsigned> tree = mProgram.Started();
    const ProcessHandle sibling = Launch();

    EXPECT_TRUE(processTerminateTree(processGetId(root)));
    EXPECT_TRUE(
        Eventually([&] { return std::none_of(tree.begin(), tree.end(), processIsApplicationRunning); }));
    EXPECT_TRUE(processIsRunning(sibling));
    EXPECT_TRUE(processTerminateTree(INT32_MAX));
}

TEST(ProcessDirectories, AProgramInABundleIsAtHomeBesideTheBundle) {
    WriteFile("Apps/Game.app/Contents/MacOS/Game");
    EXPECT_EQ(processGetHomeDirectory("Apps/Game.app/Contents/MacOS/Game"), Absolute("Apps"));
    EXPECT_EQ(processGetHomeDirectory("Apps/Tool"), Absolute("Apps"));
    EXPECT_EQ(processGetHomeDirectory("Missing/Tool"), "");
}

} // namespace
} // namespace Zorv
