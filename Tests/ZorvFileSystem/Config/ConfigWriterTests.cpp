/*
 * Runs config writes, file copies and raw FileReplacement objects against real files and judges
 * them by the bytes and directory entries they leave. The basic tests compare exact texts. The
 * later ones make system calls or allocations fail, kill writers, or stop them in a chosen system
 * call through a seccomp listener while other processes write to the same folder. Paths are
 * relative and whole folders are counted, so a test has to start in an empty working directory.
 * Steps that cannot be undone, such as system call filters, file size limits and dropped
 * privileges, run inside InChildProcess so that they end with that child.
 */
#include "Support/Allocations.h"
#include "Support/Fifos.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/MemoryProvider.h"
#include "Support/Processes.h"
#include "Support/ProviderScope.h"
#include "Support/Sanitizers.h"
#include "Support/TestChild.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvPlatform/ChildProcess.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/FileReplacement.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv {
namespace {

using namespace std::string_literals;
using Testing::CountEntries;
using Testing::InChildProcess;
using Testing::InChildWithoutProc;
using Testing::ReadFile;
using Testing::WriteFile;

// Most tests turn kOld into kNew. The new text is one byte longer (19 against 18), which the size
// limits below rely on, and the line "other=kept" shows whether the rest of the file survived.
constexpr char kPath[] = "Game.cfg";
constexpr char kOld[] = "[S]\nk=1\nother=kept";
constexpr char kNew[] = "[S]\nk=22\nother=kept";

// Makes the one change that leads from kOld to kNew. On an absent file it produces
// "\r\n\r\n[S]\r\nk=22" instead, because the section has to be added.
bool Write(const char* path = kPath) {
    return WriteConfigValue(path, "S", "k", "22");
}

TEST(ConfigWriter, ChangesOneLineAndKeepsTheRest) {
    // Each pair is a file before and after Size in Video is set to 2. A key that is found keeps
    // its line up to the '=' and its line ending, and the rest goes, even a comment: "Size = 800 ;
    // old" becomes "Size =2". A key not yet there goes directly behind the header's bracket, and a
    // section not yet there goes at the end after "\r\n\r\n". Inserted line breaks are CRLF even
    // in an LF file. The s suffix keeps the embedded NULs, which must not end the search.
    const std::pair<std::string, std::string> cases[] = {
        {"[Video]\r\nSize = 800 ; old\r\nHeight=600", "[Video]\r\nSize =2\r\nHeight=600"},
        {" \t[ VIDEO\t]\n\tsize\t=\nSize=9", " \t[ VIDEO\t]\n\tsize\t=2\nSize=9"},
        {"[Video]\rSize=1", "[Video]\rSize=2"},
        {"", "\r\n\r\n[Video]\r\nSize=2"},
        {"[MyVideo]\n[Video2]\n# [Video]\nx=[Video]\n[Video",
         "[MyVideo]\n[Video2]\n# [Video]\nx=[Video]\n[Video\r\n\r\n[Video]\r\nSize=2"},
        {"[Video]\nFontSize=1\nSizes=1\n;Size=1\nSize\n",
         "[Video]\r\nSize=2\nFontSize=1\nSizes=1\n;Size=1\nSize\n"},
        {"[A]\nSize=1\n[Video]\n\t[B]\nSize=1", "[A]\nSize=1\n[Video]\r\nSize=2\n\t[B]\nSize=1"},
        {"[Video]\n# [B]\nx=[B]\nSize=1", "[Video]\n# [B]\nx=[B]\nSize=2"},
        {"[Video] ; note", "[Video]\r\nSize=2 ; note"},
        {"[Video] x=1", "[Video]\r\nSize=2\r\n x=1"},
        {"\xEF\xBB\xBF[Video]\nSize=1", "\xEF\xBB\xBF[Video]\nSize=2"},
        {"[Video]\nSize=1\n\0[B]\nx=1"s, "[Video]\nSize=2\n\0[B]\nx=1"s},
        {"[B]\nx=\0\n[Video]\nSize=1"s, "[B]\nx=\0\n[Video]\nSize=2"s},
    };
    for (const auto& [before, after] : cases) {
        WriteFile(kPath, before);
        EXPECT_TRUE(WriteConfigValue(kPath, "Video", "Size", "2"));
        EXPECT_EQ(ReadFile(kPath), after);
    }

    // A header may have more blanks around the name than the caller gave, but not fewer.
    const std::array<std::string, 3> blanks[] = {
        {" Video", "[\t Video ]\nSize=1", "[\t Video ]\nSize=2"},
        {" Video", "[Video]\nSize=1", "[Video]\nSize=1\r\n\r\n[ Video]\r\nSize=2"},
        {"Video\t", "[Video]\nSize=1", "[Video]\nSize=1\r\n\r\n[Video\t]\r\nSize=2"},
    };
    // When the header has fewer blanks than the caller gave, the section counts as absent. So "
    // Video" against "[Video]" leaves Size=1 alone and appends "[ Video]" as a section of its own.
    for (const auto& [section, before, after] : blanks) {
        WriteFile(kPath, before);
        EXPECT_TRUE(WriteConfigValue(kPath, section.c_str(), "Size", "2"));
        EXPECT_EQ(ReadFile(kPath), after) << section;
    }
}

TEST(ConfigWriter, RefusesTextsThatWouldChangeOtherSettings) {
    WriteFile(kPath, kOld);
    // With this format the captured text holds two more fields before the message, so the
    // comparison below pins those as well as the wording.
    Testing::LogCapture log("#L|#G|#M");
    // Each row has a character that would be read back as structure: a line break, a bracket, or
    // an '=' in the key. Written as it stands, the value "v\nother=1" would become two lines, the
    // second of them setting other.
    const std::array<std::string, 3> cases[] = {
        {"S\n", "k", "v"},  {"S]", "k", "v"},         {"S", "a\rk", "v"}, {"S", "k=", "v"},
        {"S", "k[0]", "v"}, {"S", "k", "v\nother=1"}, {"S", "k", "\r"},
    };
    for (const auto& [section, key, value] : cases) {
        EXPECT_FALSE(WriteConfigValue(kPath, section.c_str(), key.c_str(), value.c_str()));
        EXPECT_EQ(log.TakeText(), " ERROR|DBG;DSK|Failed to write value " + value + " for " + key + ":" +
                                      section + " in Game.cfg.\n");
    }
    // A null value and an empty path are refused by the return value too, not by a crash.
    EXPECT_FALSE(WriteConfigValue(kPath, "S", "k", nullptr));
    EXPECT_FALSE(Write(""));
    EXPECT_EQ(ReadFile(kPath), kOld);
    // One entry means that the refusals left no temporary file beside the untouched config.
    EXPECT_EQ(CountEntries("."), 1);
}

TEST(ConfigWriter, FindsPathsInAnyCaseAndCreatesThemAsSpelled) {
    // The last component is made as a directory too, so Empty.cfg is an empty folder standing
    // where the last part of the test wants a file.
    std::filesystem::create_directories("Opt/Game/Empty.cfg");
    // The path mixes a backslash, a doubled slash and the wrong case. Opt and Game exist and must
    // be found as they are, while Config and Game.cfg do not exist and must be created in the
    // spelling given here.
    const std::string path = Testing::Absolute("opt\\GAME//Config/Game.cfg");
    EXPECT_TRUE(WriteConfigInt(path.c_str(), "S", "k", 1));
    // A third spelling has to reach the same file, so it changes k from 1 to 22 there instead of
    // making a second file.
    EXPECT_TRUE(Write("OPT/game/config/game.CFG"));
    EXPECT_EQ(ReadFile("Opt/Game/Config/Game.cfg"), "\r\n\r\n[S]\r\nk=22");
    EXPECT_EQ(GetConfigInt(path.c_str(), "S", "k", 0, false), 22);
    // One entry in each of the three folders adds up to 3. A folder or file created again in
    // another case would raise the sum.
    EXPECT_EQ(CountEntries(".") + CountEntries("Opt") + CountEntries("Opt/Game/Config"), 3);

    // An empty directory in the place of the file gives way to the file.
    EXPECT_TRUE(Write("Opt/Game/Empty.cfg"));
    EXPECT_TRUE(std::filesystem::is_regular_file("Opt/Game/Empty.cfg"));
}

TEST(ConfigWriter, TheNextReadOfThatPathSeesTheValue) {
    WriteFile("seen.cfg", kOld);
    // The first pass reads 1, writes 2 and reads 2. The second spells the name in capitals, and
    // must read that 2 before it writes 3. Reading before each write matters: a value remembered
    // from that read would show up in the read after it.
    for (const auto& [path, value] : {std::pair("seen.cfg", 2), {"SEEN.CFG", 3}}) {
        EXPECT_EQ(GetConfigInt(path, "S", "k", 0, false), value - 1);
        EXPECT_TRUE(WriteConfigInt(path, "S", "k", value));
        EXPECT_EQ(GetConfigInt(path, "S", "k", 0, false), value);
    }
}

TEST(ConfigWriter, KeepsPermissionsAndLinks) {
    WriteFile("real/file", kOld);
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that didn't copy the mode would be noticed.
    chmod("real/file", 0640);
    std::filesystem::create_symlink("real/file", kPath);
    EXPECT_TRUE(Write());
    // A rename onto the link's own name would put a regular file in its place. The write has to
    // follow the link and replace the file it leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(kPath));
    EXPECT_EQ(ReadFile("real/file"), kNew);
    EXPECT_EQ(Testing::PermissionsOf("real/file"), 0640u);
}

/// For good: makes the kernel answer that system call with an I/O error.
void FailSystemCall(uint32 number) {
    // The program loads the call's number and compares it. On a match it falls through to the EIO
    // answer, otherwise it skips that one instruction and reaches the allow.
    sock_filter steps[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {std::size(steps), steps};
    // The kernel demands this promise from an unprivileged process before it accepts a filter.
    // Neither the promise nor the filter can be taken back, and children inherit both.
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L), 0);
    ASSERT_EQ(prctl(PR_SET_SECCOMP, long{SECCOMP_MODE_FILTER}, &filter), 0);
}

TEST(ConfigWriter, AFailureAtAnyStepLeavesTheOldFileAndNoOther) {
    // Each obstacle stops the write at a different point. With the terminating zero, sizeof kNew
    // is 20, so the second limit is 18 bytes: all but the last byte of the new text fits. The
    // modes make the file unwritable (0444), the file unreadable (0200) or the folder closed to
    // new entries (0555).
    std::vector<std::function<void()>> obstacles = {
        [] { Testing::LimitFileSize(0); },   [] { Testing::LimitFileSize(sizeof kNew - 2); },
        [] { chmod("cfg/Game.cfg", 0444); }, [] { chmod("cfg/Game.cfg", 0200); },
        [] { chmod("cfg", 0555); },
    };
    for (const uint32 call : {SYS_openat, SYS_fchmod, SYS_read, SYS_fsync, SYS_close})
        obstacles.emplace_back([call] { FailSystemCall(call); });
    // Which call a rename uses depends on the architecture and the C library, and some
    // architectures have no SYS_rename at all, so both are made to fail where they exist.
    obstacles.emplace_back([] {
#ifdef SYS_rename
        FailSystemCall(SYS_rename);
#endif
        FailSystemCall(SYS_renameat);
    });

    for (const std::function<void()>& obstruct : obstacles) {
        InChildProcess([&] {
            // Root passes over permission bits, so without this the chmod obstacles would obstruct
            // nothing. It comes before WriteFile so that the file belongs to the user who then
            // tries to write it.
            Testing::DropPrivileges();
            WriteFile("cfg/Game.cfg", kOld);
            Testing::LogCapture log;
            // The obstacle comes last in the preparation, since it would hit the creation of the
            // test file just as well.
            obstruct();
            EXPECT_FALSE(Write("cfg/Game.cfg"));
            EXPECT_EQ(log.TakeText(), "Failed to write value 22 for k:S in cfg/Game.cfg.\n");
        });
        // The modes set in the child outlast it. They are put back before the file is read and the
        // folder is listed and emptied for the next obstacle.
        chmod("cfg", 0755);
        chmod("cfg/Game.cfg", 0644);
        EXPECT_EQ(ReadFile("cfg/Game.cfg"), kOld);
        EXPECT_EQ(CountEntries("cfg"), 1);
        std::filesystem::remove_all("cfg");
    }
}

TEST(ConfigWriter, RunningOutOfMemoryLeavesTheOldFileOrTheNew) {
    // Pass n makes the nth allocation fail. The loop ends with the first write that gets through
    // without an exception, so there is a pass for each allocation a write makes.
    for (long failAt = 1;; ++failAt) {
        WriteFile(kPath, kOld);
        try {
            // The watch lives inside the try block, so it is gone before the handler runs and the
            // handler's own strings can be allocated.
            Testing::AllocationWatch watch;
            watch.failAt = failAt;
            Write();
            break;
        } catch (const std::bad_alloc&) {
            const std::string bytes = ReadFile(kPath);
            // The exception may come before or after the new file is in place, so both texts are
            // right, but nothing between them.
            ASSERT_TRUE(bytes == kOld || bytes == kNew) << failAt;
            ASSERT_EQ(CountEntries("."), 1);
        }
    }
    // The pass that ended the loop had no failure and must have written the value.
    EXPECT_EQ(ReadFile(kPath), kNew);
}

/// Kills a writing child when it has entered or left system calls that often. False when it finished earlier.
bool KillWriterAfter(int stops) {
    const pid_t child = fork();
    if (child == 0) {
        // The child stops itself before it writes, which gives the parent a first stop to count
        // from. If tracing is refused, it goes straight to the kill below without writing.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 && raise(SIGSTOP) == 0)
            Write();
        // Ending by a signal keeps the copied test program from running on, or running its exit
        // handlers, in the child.
        raise(SIGKILL);
    }
    int status = 0;
    // Each PTRACE_SYSCALL lets the child run to its next entry into or return from a system call.
    // With stops at 0 the child is killed at its own SIGSTOP, before the write, and with 3 it is
    // resumed three times first. The null signal argument drops the SIGSTOP instead of delivering
    // it.
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status) && stops-- > 0)
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    // The last status is an end, not a stop, so the writer got through its write, or was never
    // traced, before the count ran out.
    if (!WIFSTOPPED(status))
        return false;
    kill(child, SIGKILL);
    // Reaps the child, so that the caller can read and remove the file knowing that the writer is
    // gone.
    waitpid(child, &status, 0);
    return true;
}

TEST(ConfigWriter, AKillAtAnySystemCallLeavesTheOldFileOrTheNew) {
    for (const bool exists : {true, false}) {
        std::string bytes;
        const std::string expected = exists ? kNew : "\r\n\r\n[S]\r\nk=22";
        int stops = 0;
        // Each pass lets the writer get one stop further than the last, until it finishes by
        // itself. That last pass leaves killed at false and bytes at the complete new text.
        for (bool killed = true; killed; ++stops) {
            std::filesystem::remove(kPath);
            if (exists)
                WriteFile(kPath, kOld);
            killed = KillWriterAfter(stops);
            // Even a count of 0 finds the child at its first stop if tracing works, so an end this
            // early means that ptrace was refused.
            if (!killed && stops == 0)
                GTEST_SKIP() << "Tracing a child is not allowed here";
            bytes = ReadFile(kPath);
            // Where no file existed before, the old state is its absence. An empty or half-written
            // file is wrong in both cases.
            ASSERT_TRUE(bytes == expected || (exists ? bytes == kOld : !std::filesystem::exists(kPath)))
                << stops;
        }
        EXPECT_EQ(bytes, expected);
        // Guards against a loop that ends after a few stops and so proves next to nothing.
        EXPECT_GT(stops, 10);
    }
}

/// Whether the file holds the first value or one whole value of a ConfigWriter helper.
bool IsWholeValue(const std::string& bytes) {
    // A helper's value is a label such as "7-12" followed by 256 KiB of x. The length makes a
    // write take long enough to be interrupted, and the line break after it shows that the end
    // arrived.
    const std::string head = "[S]\r\nk=", tail = std::string(256 * 1024, 'x') + "\r\n";
    if (bytes == head + "0\r\n")
        return true;
    // The size is checked first, so that head and tail cannot overlap and the subtraction below
    // cannot wrap around.
    if (bytes.size() < head.size() + tail.size() || !bytes.starts_with(head) || !bytes.ends_with(tail))
        return false;
    // What remains between head and tail is the label, made of digits and exactly one dash. An
    // empty label fails on the dash.
    const std::string_view label(&bytes[head.size()], bytes.size() - head.size() - tail.size());
    return label.find_first_not_of("0123456789-") == std::string_view::npos &&
           std::ranges::count(label, '-') == 1;
}

TEST(ConfigWriter, AfterWritersKilledAtAnyMomentTheNextWriteLeavesNoTemporaryFile) {
    // The program goes into a folder of its own, so that it does not add to the entries counted in
    // cfg.
    const std::string program = Testing::CopyProgram("ConfigWriter", "bin");
    constexpr char kTarget[] = "cfg/Game.cfg";
    WriteFile(kTarget, "[S]\r\nk=0\r\n");
    std::mt19937 random(std::random_device{}());
    for (int writer = 1; writer <= 40; ++writer) {
        const std::string name = std::to_string(writer);
        const auto child = Platform::ChildProcess::Spawn(
            {program, {program, kTarget, name}, Platform::CurrentEnvironment(), ""});
        ASSERT_TRUE(child);
        // Once it has written, it is killed at a random moment of one of its later writes.
        EXPECT_TRUE(
            Testing::Eventually([&] { return ReadFile(kTarget).starts_with("[S]\r\nk=" + name + "-"); }));
        // A pause of up to 20 ms spreads the kills over the steps of a write, so different runs
        // hit different moments.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        child->Kill();
        // Checks that the writer died from the kill and had not ended by itself, which would make
        // the round worthless.
        ASSERT_EQ(child->Wait(Platform::Deadline(Testing::kPatienceMs)), SIGKILL);
        ASSERT_TRUE(IsWholeValue(ReadFile(kTarget))) << writer;
    }
    // Up to 40 killed writers may have left files behind. A single write has to clear them all,
    // and it also shortens the huge value to four letters.
    EXPECT_TRUE(WriteConfigValue(kTarget, "S", "k", "last"));
    EXPECT_EQ(ReadFile(kTarget), "[S]\r\nk=last\r\n");
    EXPECT_EQ(CountEntries("cfg"), 1);
}

TEST(ConfigWriter, WritersInOneFolderNeverFailForEachOthersSweeps) {
    const std::string program = Testing::CopyProgram("ConfigWriter", "bin");
    constexpr int kWriters = 8;
    constexpr int kWrites = 300;
    // More busy threads than cores, so that a writer is preempted at any step, as on a loaded machine.
    std::vector<std::jthread> load(2 * std::max(1u, std::thread::hardware_concurrency()));
    for (std::jthread& thread : load)
        thread = std::jthread([](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
            }
        });

    std::vector<std::shared_ptr<Platform::ChildProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string path = "cfg/" + std::to_string(writer) + ".cfg";
        writers.push_back(Platform::ChildProcess::Spawn(
            {program, {program, path, "w", std::to_string(kWrites)}, Platform::CurrentEnvironment(), ""}));
        ASSERT_TRUE(writers.back());
    }
    // Exit statuses are added up, and a writer that does not end in time counts as 1000, so the
    // sum is 0 when each one ended with status 0.
    int failed = 0;
    for (const auto& writer : writers)
        failed += writer->Wait(Platform::Deadline(10 * Testing::kPatienceMs)).value_or(1'000);
    // Destroying a jthread requests its stop and joins it, which ends the busy loops before the
    // results are checked.
    load.clear();
    EXPECT_EQ(failed, 0);
    // Counts start at 0, so the last of 300 writes leaves "w-299". The files did not exist at
    // first, which is why the section follows two line breaks.
    for (int writer = 0; writer < kWriters; ++writer)
        EXPECT_EQ(ReadFile("cfg/" + std::to_string(writer) + ".cfg"),
                  "\r\n\r\n[S]\r\nk=w-" + std::to_string(kWrites - 1));
    EXPECT_EQ(CountEntries("cfg"), kWriters);
}

/// The counts of the values "w<n>-<count>" of the keys k0, k1, ... of a file that only writers of such values
/// have changed since it held `keys` lines "k<n>=none", -1 for "none"; nothing for any other text.
std::optional<std::vector<long>> CountsIn(const std::string& bytes, int keys) {
    // With two keys, "[S]\r\nk0=w0-7\r\nk1=none\r\n" gives 7 and -1. Keys out of order, a torn
    // line or a value of another writer give nothing.
    std::vector<long> counts;
    std::string_view rest = bytes;
    if (!rest.starts_with("[S]\r\n"))
        return std::nullopt;
    // Five is the length of "[S]\r\n". After this, each round of the loop takes one whole line off
    // the front.
    rest.remove_prefix(5);
    for (int key = 0; key < keys; ++key) {
        const std::string head = "k" + std::to_string(key) + "=";
        const std::size_t end = rest.find("\r\n");
        if (!rest.starts_with(head) || end == std::string_view::npos)
            return std::nullopt;
        const std::string_view value = rest.substr(head.size(), end - head.size());
        const std::string label = "w" + std::to_string(key) + "-";
        // As -1 lies below any real count, the step from "none" to a first value counts as going
        // forward. The size check on the other branch rejects a bare "w0-", on which stol would
        // throw.
        if (value == "none")
            counts.push_back(-1);
        else if (value.starts_with(label) && value.size() > label.size() &&
                 value.find_first_not_of("0123456789", label.size()) == std::string_view::npos)
            counts.push_back(std::stol(std::string(value.substr(label.size()))));
        else
            return std::nullopt;
        rest.remove_prefix(end + 2);
    }
    // Text left over after the last key, such as a line written twice, makes the whole file
    // invalid.
    return rest.empty() ? std::optional(counts) : std::nullopt;
}

TEST(ConfigWriter, WritersInSeveralProcessesKeepEachOthersValues) {
    const std::string program = Testing::CopyProgram("ConfigWriter", "bin");
    constexpr int kWriters = 4;
    constexpr int kWrites = 150;
    constexpr char kTarget[] = "cfg/Game.cfg";
    // All keys exist from the start, so writers replace values in place and the fixed order that
    // CountsIn expects holds throughout.
    std::string initial = "[S]\r\n";
    for (int writer = 0; writer < kWriters; ++writer)
        initial += "k" + std::to_string(writer) + "=none\r\n";
    WriteFile(kTarget, initial);

    // Each reader sees one file after another, so no count may go back: that would be a value undone.
    std::atomic<bool> writing = true;
    std::atomic<long> reads = 0;
    std::atomic<long> partialReads = 0;
    std::atomic<long> undoingReads = 0;
    std::vector<std::jthread> readers(2);
    for (std::jthread& reader : readers)
        reader = std::jthread([&] {
            // Each reader keeps the last counts it saw and compares them key by key. After 4 and
            // 2, reading 3 and 5 counts as undone, because 4 is not at most 3, although the second
            // key went up.
            std::vector<long> seen(kWriters, -1);
            while (writing) {
                const auto counts = CountsIn(ReadFile(kTarget), kWriters);
                ++reads;
                if (!counts)
                    ++partialReads;
                else if (!std::ranges::equal(seen, *counts, std::less_equal()))
                    ++undoingReads;
                // After an unreadable text the earlier counts stay, so the next good read is still
                // compared with the last good one.
                seen = counts.value_or(seen);
            }
        });

    std::vector<std::shared_ptr<Platform::ChildProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string n = std::to_string(writer);
        writers.push_back(
            Platform::ChildProcess::Spawn({program,
                                           {program, kTarget, "w" + n, std::to_string(kWrites), "k" + n},
                                           Platform::CurrentEnvironment(),
                                           ""}));
        ASSERT_TRUE(writers.back());
    }
    int failed = 0;
    for (const auto& writer : writers)
        failed += writer->Wait(Platform::Deadline(10 * Testing::kPatienceMs)).value_or(1'000);
    // The readers watch this flag and not a stop token, so joining them in clear() would not
    // return while it is still true.
    writing = false;
    readers.clear();

    EXPECT_EQ(failed, 0);
    // Without a single read the two zeros below would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(partialReads, 0);
    EXPECT_EQ(undoingReads, 0);
    EXPECT_EQ(CountsIn(ReadFile(kTarget), kWriters), std::vector<long>(kWriters, kWrites - 1));
    EXPECT_EQ(CountEntries("cfg"), 1);
}

// Returns bare names in a sorted set, so comparisons do not depend on the order in which the
// folder is listed. Hidden files are included, which the temporary files are.
std::set<std::string> NamesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename());
    return names;
}

TEST(ConfigWriter, RemovesOnlyTheTemporaryFilesThatNoWriterHolds) {
    // In a folder, and in the working directory by a bare name.
    for (const std::string folder : {"cfg/", ""}) {
        const std::string listed = folder.empty() ? "." : folder;
        // Matches the name pattern of a temporary file and nobody has it locked, so this is the
        // one entry the write below must remove.
        WriteFile(folder + ".zorv-1234-5.tmp", "abandoned");
        // Each name departs from the pattern in one way: an ending after .tmp, letters in place of
        // either number, an empty number, or something in front. The whole name has to match
        // before a file is taken for an abandoned one.
        for (const char* name :
             {".zorv-1-2.tmp.old", ".zorv-x-2.tmp", ".zorv-123-abc.tmp", ".zorv--2.tmp", "a.zorv-1-3.tmp"})
            WriteFile(folder + name, "another program's");
        // A FIFO with a writer waiting at its other end, which must go on waiting: it is never opened.
        Testing::FifoPeer fifo(folder + ".zorv-1-4.tmp", Testing::FifoPeer::End::Writer);
        // The link's own name matches the pattern, yet it has to stay, because it isn't a regular
        // file that a writer left.
        std::filesystem::create_symlink("Other.cfg", folder + ".zorv-1-5.tmp");
        FileReplacement live;
        ASSERT_TRUE(live.Begin((folder + "Other.cfg").c_str()));
        // Taken after Begin, so that the set includes the temporary file of the live replacement,
        // whose name the test need not know.
        std::set<std::string> expected = NamesIn(listed);

        EXPECT_TRUE(Write((folder + "Game.cfg").c_str()));
        expected.erase(".zorv-1234-5.tmp");
        expected.insert("Game.cfg");
        EXPECT_EQ(NamesIn(listed), expected) << listed;
        // Opening the FIFO for reading would have released the waiting writer, so its still
        // waiting shows that the sweep kept away from it.
        EXPECT_TRUE(fifo.IsWaiting()) << listed;
        EXPECT_TRUE(fifo.Meet()) << listed;

        // The live replacement must still work after the sweep: its file is written and renamed
        // into place as usual.
        ASSERT_TRUE(Platform::WriteAll(live.GetDescriptor(), "live"));
        EXPECT_TRUE(live.Commit());
        EXPECT_EQ(ReadFile(folder + "Other.cfg"), "live");
    }
}

/// Makes the calling process's system calls of these numbers, and those of the children it forks later, wait
/// until the returned descriptor lets them go on.
Platform::UniqueDescriptor HoldSystemCalls(std::initializer_list<uint32> numbers) {
    // The filter is one load, a comparison for each number, then allow, then notify. Falling
    // through the comparisons allows the call, and a match jumps to the last instruction.
    std::vector<sock_filter> steps = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const uint32 number : numbers) {
        // The distance shrinks by one with each comparison so that they share one target. For
        // three numbers the comparisons sit at 1, 2 and 3 and jump 3, 2 and 1 instructions
        // further, each landing on 5.
        const auto toHold = static_cast<unsigned char>(numbers.size() - steps.size() + 1);
        steps.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, toHold, 0));
    }
    steps.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    steps.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog filter = {static_cast<unsigned short>(steps.size()), steps.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0)
        return {};
    // With this flag the call returns a descriptor on which held calls are announced and answered,
    // or -1 on failure, so callers test the result before they go on.
    return Platform::UniqueDescriptor(static_cast<int>(
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter)));
}

// Covers each of the calls by which a library may carry out a rename, so the writer is caught
// whichever it uses.
Platform::UniqueDescriptor HoldRenames() {
    return HoldSystemCalls({SYS_rename, SYS_renameat, SYS_renameat2});
}

/// Waits for a held call. False when none came in time.
bool NextHeldCall(int listener, seccomp_notif& call, int limitMs = Testing::kPatienceMs) {
    // Receiving would block without a limit, so poll waits first. The structure is cleared because
    // the kernel refuses one that is not zeroed.
    pollfd ready = {listener, POLLIN, 0};
    call = {};
    return poll(&ready, 1, limitMs) == 1 && ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0;
}

bool LetHeldCallGoOn(int listener, const seccomp_notif& call) {
    seccomp_notif_resp goOn{};
    goOn.id = call.id;
    // The flag tells the kernel to carry out the original call as if it had not been held. The id
    // ties the answer to that one call.
    goOn.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    return ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn) == 0;
}

constexpr std::chrono::milliseconds kPatience(Testing::kPatienceMs);

/// The exit status of a child, or 128 and the signal, once it has ended within the limit.
std::optional<int> StatusOnceEnded(pid_t child, std::chrono::milliseconds limit) {
    // Polls with WNOHANG to keep to the limit. Success also reaps the child, so a second call for
    // the same child would find none and run out its time. A child killed by SIGKILL, signal 9,
    // gives 137.
    int status = 0;
    if (!Testing::Eventually([&] { return waitpid(child, &status, WNOHANG) == child; }, limit))
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// StatusOnceEnded, and a child that is still there is killed.
std::optional<int> ExitOf(pid_t child, std::chrono::milliseconds limit = kPatience) {
    const std::optional<int> status = StatusOnceEnded(child, limit);
    // The result stays empty after the kill, so a hung child fails a comparison with 0 and does
    // not stay behind.
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return status;
}

/// A forked child that waits until it is told to write, and exits with 0 when the write succeeded. Killed, if
/// need be, at the end.
class WriterInWaiting {
public:
    // The fork happens in the constructor, so the child does not get filters that the parent
    // installs afterwards. Tests build this object first and hold system calls second, which
    // leaves this writer's own calls free.
    explicit WriterInWaiting(const std::function<bool()>& write) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        mProcess = fork();
        if (mProcess == 0) {
            // Without closing its own copy of the write end, the child would keep the pipe open
            // itself. Once no process holds that end, read returns 0 and the child exits with 1
            // without writing.
            close(ends[1]);
            char go = 0;
            _exit(read(ends[0], &go, 1) == 1 && write() ? 0 : 1);
        }
        close(ends[0]);
        mGo.Reset(ends[1]);
    }
    WriterInWaiting(const WriterInWaiting&) = delete;
    WriterInWaiting& operator=(const WriterInWaiting&) = delete;
    ~WriterInWaiting() {
        // A known status means that the child has been reaped and its number may belong to another
        // process by now, so the kill is left out.
        if (mProcess > 0 && !mStatus) {
            kill(mProcess, SIGKILL);
            waitpid(mProcess, nullptr, 0);
        }
    }

    // The child reads a single byte and writes once, so one call is enough and a second would have
    // no effect.
    void Go() { EXPECT_EQ(write(mGo.Get(), "g", 1), 1); }

    /// Its exit status, once it has ended within the limit.
    std::optional<int> Ended(std::chrono::milliseconds limit = kPatience) {
        // The status is kept because a child can be waited for once. Later calls, and the
        // destructor, rely on the kept value.
        if (!mStatus)
            mStatus = StatusOnceEnded(mProcess, limit);
        return mStatus;
    }

private:
    pid_t mProcess = -1;
    Platform::UniqueDescriptor mGo;
    std::optional<int> mStatus;
};

/// Forks a writer that holds its turn and waits in the rename that would put its file in place.
pid_t ForkWriterStoppedAtItsRename(Platform::UniqueDescriptor& renames, seccomp_notif& rename) {
    // The hold applies to the calling process too, so any rename of its own would wait from here
    // on. That is why the callers run in a child process of their own.
    renames = HoldRenames();
    EXPECT_TRUE(renames);
    const pid_t writer = fork();
    if (writer == 0) {
        // If the writer kept a copy of the listener, it would go on waiting for an answer after
        // the test process had ended. With the last copy closed, the kernel makes held calls fail
        // instead.
        renames.Reset();
        _exit(Write() ? 0 : 1);
    }
    EXPECT_TRUE(NextHeldCall(renames.Get(), rename));
    return writer;
}

TEST(ConfigWriter, NoOtherProcessCanLockTheTemporaryFileBeforeItIsRenamed) {
    WriteFile(kPath, kOld);
    InChildProcess([] {
        Platform::UniqueDescriptor renames;
        seccomp_notif rename{};
        const pid_t writer = ForkWriterStoppedAtItsRename(renames, rename);
        std::set<std::string> names = NamesIn(".");
        names.erase(kPath);
        // Beside the config there is one file, the writer's complete but not yet renamed temporary
        // file.
        ASSERT_EQ(names.size(), 1u);
        const Platform::UniqueDescriptor temporary(open(names.begin()->c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(temporary);
        // The writer must still hold its lock at the moment of the rename. A sweep that could lock
        // the file here would take it for an abandoned one.
        EXPECT_EQ(flock(temporary.Get(), LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);

        ASSERT_TRUE(LetHeldCallGoOn(renames.Get(), rename));
        int status = -1;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_EQ(status, 0);
        // The descriptor still refers to the same file, now under its final name. The lock can be
        // had because the writer has ended.
        EXPECT_EQ(flock(temporary.Get(), LOCK_EX | LOCK_NB), 0);
    });
    EXPECT_EQ(ReadFile(kPath), kNew);
    EXPECT_EQ(CountEntries("."), 1);
}

TEST(ConfigWriter, AWriterInItsTurnKeepsEveryOtherWriterOfTheFolderOut) {
    struct Other {
        const char* name;
        std::function<bool()> write;
        std::string after; ///< The file once both have written.
    };
    // The first must read the file after the held rename, or it would write back k=1 and lose the
    // 22. The second replaces the whole file, so its text is all that remains.
    const Other others[] = {
        {"another key", [] { return WriteConfigValue(kPath, "S", "other", "3"); }, "[S]\nk=22\nother=3"},
        {"a copy", [] { return std_copyfile("source", kPath, false); }, "copied"},
    };
    for (const Other& other : others) {
        WriteFile(kPath, kOld);
        WriteFile("source", "copied");
        InChildProcess([&] {
            // Forked before the renames are held, so it is the other writer's turn that stops it
            // and not the filter.
            WriterInWaiting waiting(other.write);
            Platform::UniqueDescriptor renames;
            seccomp_notif rename{};
            const pid_t writer = ForkWriterStoppedAtItsRename(renames, rename);
            waiting.Go();
            // A free writer would be done well within 300 ms, so one that is still there is
            // waiting for the turn.
            EXPECT_FALSE(waiting.Ended(std::chrono::milliseconds(300))) << other.name;
            EXPECT_EQ(ReadFile(kPath), kOld) << other.name;

            ASSERT_TRUE(LetHeldCallGoOn(renames.Get(), rename));
            int status = -1;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(waiting.Ended(), 0) << other.name;
        });
        EXPECT_EQ(ReadFile(kPath), other.after) << other.name;
        EXPECT_EQ(CountEntries("."), 2) << other.name;
    }
}

TEST(ConfigWriter, AWriterKilledInItsTurnHoldsNoOneUp) {
    WriteFile(kPath, kOld);
    InChildProcess([] {
        WriterInWaiting waiting([] { return WriteConfigValue(kPath, "S", "other", "3"); });
        Platform::UniqueDescriptor renames;
        seccomp_notif rename{};
        const pid_t writer = ForkWriterStoppedAtItsRename(renames, rename);
        waiting.Go();
        ASSERT_FALSE(waiting.Ended(std::chrono::milliseconds(100)));
        const long ms = Testing::MillisecondsTaken([&] {
            kill(writer, SIGKILL);
            EXPECT_EQ(waiting.Ended(), 0);
        });
        EXPECT_LT(ms, 2'000);
        // The killed writer is reaped after the measurement, so the waiting one had to get its
        // turn from the death alone.
        waitpid(writer, nullptr, 0);
    });
    // The killed writer's temporary file went with the next write.
    EXPECT_EQ(ReadFile(kPath), "[S]\nk=1\nother=3");
    EXPECT_EQ(CountEntries("."), 1);
}

TEST(ConfigWriter, AWriterWhoseNewFileASweepTookBeforeItsLockMakesAnother) {
    WriteFile(kPath, kOld);
    InChildProcess([] {
        // Forked before the hold, so that its locks are not held.
        WriterInWaiting sweeper([] { return Write("Other.cfg"); });
        Platform::UniqueDescriptor locks = HoldSystemCalls({SYS_flock});
        ASSERT_TRUE(locks);
        const pid_t writer = fork();
        if (writer == 0) {
            locks.Reset();
            _exit(Write() ? 0 : 1);
        }
        // The writer's first lock is that of its new file, which it has just made.
        seccomp_notif lock{};
        ASSERT_TRUE(NextHeldCall(locks.Get(), lock));
        std::set<std::string> names = NamesIn(".");
        names.erase(kPath);
        // The file exists but is not locked yet, which is the gap this test is about: to a sweep
        // it looks like one left by a dead writer.
        ASSERT_EQ(names.size(), 1u);

        // The sweeper writes another file in the folder and so removes the unlocked one, while its
        // owner is still stopped before its lock.
        sweeper.Go();
        EXPECT_EQ(sweeper.Ended(), 0);
        EXPECT_EQ(NamesIn("."), (std::set<std::string>{kPath, "Other.cfg"}));

        // From here on it locks its files and takes its turn as it likes.
        int status = -1;
        // Each round releases one held lock and then looks for the next in steps of 10 ms, until
        // one comes or the writer has ended. If the inner wait has already reaped the writer, the
        // outer waitpid returns -1, which also ends the loop and leaves the status as it was.
        for (pid_t ended = 0; ended == 0; ended = waitpid(writer, &status, WNOHANG)) {
            ASSERT_TRUE(LetHeldCallGoOn(locks.Get(), lock));
            while (!NextHeldCall(locks.Get(), lock, 10) && waitpid(writer, &status, WNOHANG) == 0) {
            }
        }
        EXPECT_EQ(status, 0);
    });
    EXPECT_EQ(ReadFile(kPath), kNew);
    EXPECT_EQ(CountEntries("."), 2);
}

TEST(ConfigWriter, ThreadsThatReplaceFilesOfOneFolderTakeTurnsAndAllSucceed) {
    WriteFile("source", "copied");
    constexpr int kWrites = 200;
    std::atomic<int> failures = 0;
    {
        std::vector<std::jthread> threads;
        for (const std::string name : {"a", "b"})
            threads.emplace_back([&failures, name] {
                for (int i = 0; i < kWrites; ++i) {
                    FileReplacement replacement;
                    // The order is Begin, TakeTurn, write, Commit. The chain stops at the first
                    // step that fails and counts the round as one failure.
                    failures += !(replacement.Begin(name.c_str()) && replacement.TakeTurn() &&
                                  Platform::WriteAll(replacement.GetDescriptor(), name + std::to_string(i)) &&
                                  replacement.Commit());
                }
            });
        threads.emplace_back([&failures] {
            for (int i = 0; i < kWrites; ++i)
                failures += !std_copyfile("source", "c", false);
        });
    }
    // The block above has ended and joined its threads, so the checks see the final state: a, b, c
    // and source, four entries.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadFile("a"), "a" + std::to_string(kWrites - 1));
    EXPECT_EQ(ReadFile("b"), "b" + std::to_string(kWrites - 1));
    EXPECT_EQ(ReadFile("c"), "copied");
    EXPECT_EQ(CountEntries("."), 4);
}

/// Memory hooks that fork at the allocation of a number, counted from 1. For a process with one thread.
struct ForkAtAllocation {
    // The object passes itself to the hooks as their context. The comma expressions count before
    // they allocate, so a forked child returns from fork in the middle of a write and carries on
    // with that allocation. Frees and size queries are not counted.
    ForkAtAllocation() {
        SetMemoryHooks(
            [](uint_size size, void* self) { return Count(self), SystemMalloc(size); },
            [](void* block, void*) { SystemFree(block); },
            [](void* block, uint_size size, void* self) { return Count(self), SystemRealloc(block, size); },
            [](void* block, void*) { return SystemMallocSize(block); }, this);
    }
    // The hooks hold a pointer to this object, so they have to go before it does.
    ~ForkAtAllocation() { ClearMemoryHooks(); }

    static void Count(void* self) {
        auto& hooks = *static_cast<ForkAtAllocation*>(self);
        if (++hooks.count == hooks.at)
            hooks.child = fork();
    }

    long count = 0;
    // Zero switches forking off, because the count is raised before it is compared and so starts
    // at 1.
    long at = 0;
    pid_t child = -1;
};

TEST(ConfigWriter, AForkAtAnyMomentOfAWriteNeitherHangsNorLosesAValue) {
    WriteFile(kPath, kOld);
    InChildProcess([] {
        // A child makes one write, or two.
        constexpr std::chrono::seconds kChildPatience(5);
        const pid_t parent = getpid();
        // Where the copy of a write fails in a child, it says so.
        const Testing::LogCapture log;
        // From this thread's own write, at each of its allocations: before its turn, and in it. In the child
        // the copy of the write goes on, and must neither touch the parent's files nor keep its turn.
        int forks = 0;
        // Pass n forks at the nth allocation of a write, so the passes together cover all of its
        // allocations. The value written is n, which tells the passes apart.
        for (long n = 1;; ++n) {
            bool written = false;
            pid_t child = -1;
            {
                ForkAtAllocation hooks;
                hooks.at = n;
                written = WriteConfigInt(kPath, "S", "k", static_cast<int>(n));
                hooks.at = 0;
                child = hooks.child;
            }
            const std::string key = "c" + std::to_string(n);
            // Both processes arrive here out of the same write. The child ignores the result of
            // its copy and makes one write of its own, which would hang if it had inherited the
            // turn or a lock it cannot release.
            if (getpid() != parent)
                _exit(WriteConfigInt(kPath, "C", key.c_str(), 1) ? 0 : 1);
            ASSERT_TRUE(written) << n;
            // No child means that the write needed fewer than n allocations, so each of them has
            // had its fork.
            if (child < 0)
                break;
            ++forks;
            ASSERT_EQ(ExitOf(child, kChildPatience), 0) << n;
            // The parent's value and the child's must both be there, though the child was copied
            // in the middle of the parent's write.
            EXPECT_EQ(GetConfigInt(kPath, "S", "k", 0, true), n);
            EXPECT_EQ(GetConfigInt(kPath, "C", key.c_str(), 0, true), 1) << n;
        }
        EXPECT_GT(forks, 3);

        // From this thread while another writes, in its turn or between two.
        if (Testing::kAddressSanitizer)
            return; // Its allocator, which the writer uses all the time, may be copied locked into a child.
        std::atomic<int> failures = 0;
        std::atomic<int> last = -1;
        std::jthread writer([&](const std::stop_token& stop) {
            // The last value written successfully is noted, so that the end of the test can tell
            // whether a later write undid it.
            for (int i = 0; !stop.stop_requested(); ++i) {
                if (WriteConfigInt(kPath, "S", "t", i))
                    last = i;
                else
                    ++failures;
            }
        });
        std::mt19937 random(std::random_device{}());
        constexpr int kForks = 40;
        for (int n = 0; n < kForks; ++n) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3'000));
            const std::string key = "d" + std::to_string(n);
            const pid_t child = fork();
            // A fork copies the calling thread alone, so the writer thread is gone in the child
            // while anything it had locked may still look locked.
            if (child == 0)
                _exit(WriteConfigInt(kPath, "D", key.c_str(), 1) ? 0 : 1);
            ASSERT_EQ(ExitOf(child, kChildPatience), 0) << n;
        }
        // Assigning an empty jthread requests the stop of the old one and joins it, so that
        // failures and last are final when they are read.
        writer = {};
        EXPECT_EQ(failures, 0);
        EXPECT_GE(last, 0);
        EXPECT_EQ(GetConfigInt(kPath, "S", "t", -1, true), last);
        for (int n = 0; n < kForks; ++n)
            EXPECT_EQ(GetConfigInt(kPath, "D", ("d" + std::to_string(n)).c_str(), 0, true), 1) << n;
    });
    // One whole text: a copy of a write that went on in a child would have added its text to the parent's.
    const std::string text = ReadFile(kPath);
    for (const std::string_view header : {"[S]", "[C]", "[D]"}) {
        int seen = 0;
        for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1))
            ++seen;
        // Under AddressSanitizer the second half was skipped, so its section must be absent. The
        // others must appear exactly once.
        EXPECT_EQ(seen, Testing::kAddressSanitizer && header == "[D]" ? 0 : 1) << header;
    }
    EXPECT_EQ(CountEntries("."), 1);
}

TEST(ConfigWriter, AProgramStartedInAWritersTurnDoesNotKeepIt) {
    WriteFile(kPath, kOld);
    const Testing::TestChildProgram program;
    pid_t started = -1;
    {
        FileReplacement replacement;
        ASSERT_TRUE(replacement.Begin(kPath));
        ASSERT_TRUE(replacement.TakeTurn());
        // Spawned as a host may, with no fork handlers run.
        char* const arguments[] = {const_cast<char*>(program.Path()), nullptr};
        // The program starts while the turn is held and runs until Quit. A descriptor it inherited
        // would carry the lock with it, since a flock lasts until each copy of its descriptor is
        // closed.
        ASSERT_EQ(posix_spawn(&started, program.Path(), nullptr, nullptr, arguments, environ), 0);
        ASSERT_TRUE(Platform::WriteAll(replacement.GetDescriptor(), kNew));
        ASSERT_TRUE(replacement.Commit());
    }
    const pid_t writer = fork();
    if (writer == 0)
        _exit(WriteConfigValue(kPath, "S", "other", "3") ? 0 : 1);
    // The program is still running here, so a turn it had kept would use up the five seconds and
    // give no status.
    EXPECT_EQ(ExitOf(writer, std::chrono::seconds(5)), 0);
    EXPECT_EQ(ReadFile(kPath), "[S]\nk=22\nother=3");
    program.Quit();
    waitpid(started, nullptr, 0);
}

TEST(ConfigWriter, AnArchiveIsReadButNotWritten) {
    WriteFile(kPath, kOld);
    // The m option moves the file into the archive, so there is no loose Game.cfg left that could
    // be written by mistake.
    Testing::RunCommand("zip -qXm packed.zip Game.cfg");
    InChildProcess([] {
        // The archive comes before the disk, so Game.cfg is found in it, and the disk serves names
        // that it does not hold.
        const Testing::ProviderScope providers{File::ZipFileProvider::GetInstance(), Testing::Disk()};
        ASSERT_TRUE(File::MountArchive("packed.zip"));
        EXPECT_FALSE(Write());
        EXPECT_EQ(GetConfigInt(kPath, "S", "k", 0, true), 1);
        // The one entry is packed.zip: the refused write did not put a loose copy beside it. A
        // name outside the archive is written as usual.
        EXPECT_EQ(CountEntries("."), 1);
        EXPECT_TRUE(Write("loose.cfg"));
    });
}

TEST(ConfigWriter, AHostsProviderGetsTheOldBytesBackAfterAFailure) {
    InChildProcess([] {
        Testing::MemoryProvider provider;
        const Testing::ProviderScope providers{&provider, Testing::Disk()};
        provider.files[kPath] = kOld;
        // Room for exactly the 18 bytes of the old text. The 19 new ones do not fit, but the old
        // ones can be put back.
        provider.capacity = sizeof kOld - 1;
        EXPECT_FALSE(Write());
        EXPECT_EQ(provider.files[kPath], kOld);

        provider.capacity = SIZE_MAX;
        // There is room enough again, so this time the failing seek is what stops the write, and
        // the old bytes must survive that too.
        provider.seekFails = true;
        EXPECT_FALSE(Write());
        EXPECT_EQ(provider.files[kPath], kOld);

        provider.seekFails = false;
        EXPECT_TRUE(Write());
        EXPECT_EQ(provider.files[kPath], kNew);
        EXPECT_EQ(GetConfigInt(kPath, "S", "k", 0, true), 22);
    });
    // Everything stayed in the provider's memory, although the disk was there as the second
    // provider.
    EXPECT_EQ(CountEntries("."), 0);
}

TEST(ConfigWriter, WithoutProcTheNextCopyOrWriteSweepsAKilledWritersFile) {
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"write", [] { return Write(); }},
        {"copy", [] { return std_copyfile("source", kPath, false); }},
    };
    const bool ran = InChildWithoutProc([&] {
        WriteFile("source", kNew);
        // Each call meets a fresh leftover, so the copy has to sweep as well as the config write
        // does.
        for (const auto& [name, call] : calls) {
            WriteFile(kPath, kOld);
            const pid_t writer = fork();
            if (writer == 0) {
                FileReplacement replacement;
                // Dying right after Begin leaves the temporary file without an owner. The exit
                // below is reached when Begin fails, and the check for a signal catches that.
                if (replacement.Begin(kPath))
                    kill(getpid(), SIGKILL);
                _exit(1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            ASSERT_TRUE(WIFSIGNALED(status)) << name;
            // Three entries are source, Game.cfg and the dead writer's file, so there is something
            // to sweep.
            ASSERT_EQ(CountEntries("."), 3) << name;
            EXPECT_TRUE(call()) << name;
            EXPECT_EQ(NamesIn("."), (std::set<std::string>{"source", kPath})) << name;
        }
    });
    // The checks did not run in this case, so the test reports a skip and not a success.
    if (!ran)
        GTEST_SKIP() << "This process may not mount over /proc in a namespace of its own";
}

TEST(ConfigWriter, AFolderThatMayNotBeListedStillTakesWrites) {
    // A folder that its users may enter and write but not read, as a drop box is, cannot be opened for its
    // turn: writes there go on without one, as they did before writers took turns.
    InChildProcess([] {
        // Root may list any folder, so the mode set below would have no effect without this.
        Testing::DropPrivileges();
        WriteFile("box/Game.cfg", kOld);
        ASSERT_EQ(chmod("box", 0333), 0);
        // One write replaces an existing file and the other creates a new one, since both need
        // entries made in a folder that cannot be listed.
        EXPECT_TRUE(Write("box/Game.cfg"));
        EXPECT_TRUE(Write("box/New.cfg"));
    });
    // Gives back the right to list the folder, which NamesIn needs. The two names also show that
    // no temporary file stayed behind.
    chmod("box", 0755);
    EXPECT_EQ(ReadFile("box/Game.cfg"), kNew);
    EXPECT_EQ(NamesIn("box"), (std::set<std::string>{"Game.cfg", "New.cfg"}));
}

} // namespace
} // namespace Zorv
