// Real crashes of a real program. The dumps are read by LLVM's obj2yaml.

#include "Support/Files.h"
#include "Support/Processes.h"
#include "Support/TestChild.h"
#include "ZorvDiagnostics/Crash/CrashHandler.h"
#include "ZorvPlatform/ChildProcess.h"
#include "ZorvStandard/DesignPatterns/ByteSwap.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorv {
namespace {

using namespace Testing;
using testing::HasSubstr;
using testing::StartsWith;
using Texts = std::vector<std::string>;

// Run passes these flags to the victim as a decimal argument unless a test names others.
constexpr CrashHandlerFlags kEverything = kCrashKeepMetadata | kCrashWriteMinidump | kCrashLaunchReporter;
const std::string kCallbackLine = "callback: stopped, restored\n";
// The victim's pattern 0x0123456789ABCDEF as hex digits in memory order, lowest byte first.
const std::string kPatternBytes = "EFCDAB8967452301";

/// What obj2yaml makes of a dump.
class Dump {
public:
    // Reads the YAML line by line instead of parsing it. A "Type" line opens a stream, and the
    // fields after it are filed as "stream/field", however deeply they are nested.
    explicit Dump(const std::string& path = "crash.dmp") {
        std::istringstream lines(RunCommand("obj2yaml-14 " + ShellWord(path)));
        for (std::string line, stream; std::getline(lines, line);) {
            const std::size_t start = line.find_first_not_of(" -");
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = line.substr(start, colon - start);
            // A line may end at its colon or hold nothing but quotes, as in "Content: ''". The
            // search then gives npos, which substr would reject with an exception, so it is
            // clamped to the line's size and the value becomes empty.
            std::string value = line.substr(std::min(line.find_first_not_of(" '\"", colon + 1), line.size()));
            // With nothing but quotes left the search gives npos, and npos + 1 is 0, so the whole
            // value is erased.
            value.erase(value.find_last_not_of("'\"") + 1);
            if (name == "Type")
                stream = value;
            mFields.emplace(stream + "/" + name, value);
        }
    }

    /// The values of every field of that name in one stream, without quotes.
    Texts All(const std::string& stream, const std::string& field) const {
        Texts values;
        // A multimap keeps equal keys in the order of insertion, so entry i of one ThreadList
        // field belongs to the same thread as entry i of another.
        for (auto [it, end] = mFields.equal_range(stream + "/" + field); it != end; ++it)
            values.push_back(it->second);
        return values;
    }

    /// A field that is left out is 0.
    uint64 Number(const std::string& stream, const std::string& field, std::size_t index = 0) const {
        // Base 0 lets stoull take both hexadecimal with 0x and decimal. The index is checked only
        // when the field occurs at all.
        const Texts values = All(stream, field);
        return values.empty() ? 0 : std::stoull(values.at(index), nullptr, 0);
    }

    /// The process id of the miscellaneous record, after its size and its flags.
    uint32 ProcessId() const {
        // The content is hex text with two digits a byte, so digit 16 is byte 8. The four bytes
        // are little-endian: "39300000" reads as 0x39300000 and swaps to 0x3039, process 12345.
        const std::string misc = All("MiscInfo", "Content").at(0);
        return ByteSwap(static_cast<uint32>(std::stoul(misc.substr(16, 8), nullptr, 16)));
    }

    // The position of the crashed thread in the thread list. If the list lacks it, this is the
    // list's size, and the callers' at() throws.
    std::size_t FaultingThread() const {
        const Texts ids = All("ThreadList", "Thread Id");
        return std::ranges::find(ids, All("Exception", "Thread ID").at(0)) - ids.begin();
    }

private:
    std::multimap<std::string, std::string> mFields;
};

// Byte offsets of the registers in an x86-64 context record of the dump.
enum Register { kRsp = 0x98, kR12 = 0xD8, kR13 = 0xE0, kRip = 0xF8, kXmm7 = 0x210 };

// Takes eight bytes, 16 digits, from the hex text of a context. RSP at byte 0x98, or 152, starts
// at digit 304. Of XMM7 this gives the low half, which is where the victim puts its pattern.
uint64 Read(const std::string& context, Register offset) {
    return ByteSwap(uint64{std::stoull(context.substr(2 * std::size_t{offset}, 16), nullptr, 16)});
}

class Crash : public testing::Test {
protected:
    Crash() {
        // The pause lets a callback that did not wait for the reporter write first, so the order
        // of lines in "events" proves the waiting. printf repeats its format for each argument,
        // which brackets every word. The last word is the first four bytes of the dump without
        // zero bytes, so a dump with no header shows as "[]".
        WriteFile("ZorvCrashReporter",
                  "#!/bin/sh\n"
                  "sleep 0.05\n"
                  "printf '[%s]' \"$0\" \"$@\" \"$(head -c 4 \"$2\" | tr -d '\\0')\" >>events\n"
                  "echo >>events\n");
        chmod("ZorvCrashReporter", 0700);
    }

    /// Returns the signal or the exit code that ended the victim.
    int Run(const char* scenario, CrashHandlerFlags flags = kEverything, const char* path = "crash") {
        const auto child = Platform::ChildProcess::Spawn({mProgram,
                                                          {mProgram, scenario, std::to_string(flags), path},
                                                          Platform::CurrentEnvironment(),
                                                          ""});
        // ReporterLine and the process id checks use the id of the latest run.
        mId = child->Id();
        const std::optional<int> status = child->Wait(Platform::Deadline(40'000));
        child->Kill();
        // Without a status the result is -1, which equals no signal a test expects.
        return status.value_or(-1);
    }

    /// The reporter's arguments, and how the dump began when it ran.
    std::string ReporterLine(const std::string& dump = "crash.dmp", const std::string& metadata = "crash.kvp",
                             const std::string& magic = "MDMP") const {
        // Must match the printf of the script above word for word, and needs a Run before it for
        // the process id.
        return "[ZorvCrashReporter][-minidump][" + dump + "][-metadata][" + metadata + "][-pid][" +
               std::to_string(mId) + "][" + magic + "]\n";
    }

    std::string mProgram = BuiltFile("bin/CrashVictim");
    pid_t mId = 0;
};

// An empty optional means that the test does not look at the value, while 0 is a value it checks.
struct Way {
    const char* scenario;
    int signal;
    std::optional<uint64> address;
    std::optional<uint64> distanceFromMark; ///< For a fault that leaves its marks in the registers.
    std::size_t extraThreads = 0;           ///< One of them is the one that crashes.
};

class EachCrash : public Crash, public testing::WithParamInterface<Way> {};

TEST_P(EachCrash, IsDumpedReportedAndEndsTheProcess) {
    const Way& way = GetParam();
    // The handler ends the process with SIGKILL, whatever signal began the crash. Without that
    // there is no dump worth reading, hence ASSERT.
    ASSERT_EQ(Run(way.scenario), SIGKILL);
    EXPECT_EQ(ReadFile("events"), ReporterLine() + kCallbackLine);
    // A metadata value is padded with blanks to 255 characters: 6 for "State=", 255 for the value
    // and a newline make 262. The victim sets "starting up" first, so a shorter name such as
    // "BusError" would show leftovers if the padding failed.
    EXPECT_EQ(ReadFile("crash.kvp").substr(0, 262),
              ("State=" + (way.scenario + std::string(255, ' '))).substr(0, 261) + "\n");

    const Dump dump;
    EXPECT_EQ(dump.Number("Exception", "Exception Code"), way.signal);
    // Also where another thread crashed, the dump names the process, not that thread.
    EXPECT_EQ(dump.ProcessId(), static_cast<uint32>(mId));
    // On Linux the first thread's id equals the process id, so the two differ exactly when an
    // extra thread crashed.
    EXPECT_EQ(dump.Number("Exception", "Thread ID") == static_cast<uint64>(mId), way.extraThreads == 0);
    if (way.address) {
        EXPECT_EQ(dump.Number("Exception", "Exception Address"), way.address);
    }

    // The first thread, two bystanders and the handler's; a sanitizer may add one.
    const Texts ids = dump.All("ThreadList", "Thread Id");
    const Texts contexts = dump.All("ThreadList", "Context");
    const Texts stacks = dump.All("ThreadList", "Content");
    EXPECT_GE(ids.size(), 4 + way.extraThreads);
    EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), ids.size());
    const std::size_t faulting = dump.FaultingThread();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const uint64 start = dump.Number("ThreadList", "Start of Memory Range", i);
        // After a stack overflow the pointer lies below the memory that could be saved, by part of
        // a frame. The crashed thread is therefore allowed 8192 bytes below the start.
        const uint64 overflow = i == faulting ? 8192 : 0;
        EXPECT_GE(Read(contexts.at(i), kRsp) + overflow, start);
        // The content has two digits a byte, so half its length is the size of the saved stack.
        EXPECT_LT(Read(contexts.at(i), kRsp), start + stacks.at(i).size() / 2);
    }

    const std::string context = dump.All("Exception", "Thread Context").at(0);
    EXPECT_EQ(contexts.at(faulting), context);
    if (way.distanceFromMark) {
        // R13 holds the address of the faulting instruction, so the difference shows that the
        // context is that of the fault itself and not of the handler.
        EXPECT_EQ(Read(context, kRip) - Read(context, kR13), way.distanceFromMark);
        EXPECT_EQ(Read(context, kR12), 0x0123456789ABCDEF);
        EXPECT_EQ(Read(context, kXmm7), 0x0123456789ABCDEF);
        // The bytes saved below the stack pointer. The pattern lies in the last eight of them:
        // with 128 bytes below, it starts at digit 240. A dump that began at the stack pointer
        // itself would lose it.
        const uint64 top = Read(context, kRsp) - dump.Number("ThreadList", "Start of Memory Range", faulting);
        EXPECT_EQ(stacks.at(faulting).substr(2 * (top - 8), 16), kPatternBytes);
        // The first module is the program. An address below its base wraps to a huge unsigned
        // number, so one comparison checks both ends.
        EXPECT_LT(Read(context, kRip) - dump.Number("ModuleList", "Base of Image"),
                  dump.Number("ModuleList", "Size of Image"));
    }
}

// A breakpoint reports the address after its one-byte instruction, hence distance 1, while the
// other marked faults report the instruction itself. Addresses that depend on where memory was
// mapped are left empty. In TwentyThreads the victim waits for 2 bystanders, 20 threads and the
// first one, 23 in all, so that the faults come close together.
const Way kWays[] = {
    {"BadAccess", SIGSEGV, 0x1234, 0},         {"BusError", SIGBUS, {}, {}},
    {"FailedAssertion", SIGSEGV, 0, {}},       {"IllegalInstruction", SIGILL, 0, 0},
    {"DivisionByZero", SIGFPE, 0, 0},          {"Breakpoint", SIGTRAP, 0, 1},
    {"StackOverflow", SIGSEGV, {}, {}},        {"StackOverflowOnThread", SIGSEGV, {}, {}, 1},
    {"TwentyThreads", SIGSEGV, 0x1234, 0, 20}, {"NoResources", SIGSEGV, 0x1234, 0},
};
// Scenarios become test names, so a new one needs a unique name of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Way, EachCrash, testing::ValuesIn(kWays),
                         [](auto& way) { return way.param.scenario; });

TEST_F(Crash, DumpNamesTheSystemAndEachModuleWithItsBuildId) {
    // The directory name holds a blank, a two-byte and a four-byte character, and a byte that is
    // not valid UTF-8. The names in a dump are UTF-16, so the four-byte character needs a
    // surrogate pair there.
    mProgram = CopyProgram("CrashVictim", "A b \xC3\xA9\xF0\x9F\x98\x80 \xFF");
    // An older, larger dump is in the way. A size below 1,000,000 shows that nothing of it is left
    // behind the new one.
    WriteFile("crash.dmp", std::string(4'000'000, 'x'));
    ASSERT_EQ(Run("BadAccess"), SIGKILL);
    EXPECT_EQ(PermissionsOf("crash.dmp"), 0600);
    EXPECT_LT(std::filesystem::file_size("crash.dmp"), 1'000'000);

    const Dump dump;
    EXPECT_EQ(dump.All("SystemInfo", "Processor Arch"), Texts{"AMD64"});
    EXPECT_EQ(dump.All("SystemInfo", "Platform ID"), Texts{"Linux"});
    const std::string release = RunCommand("uname -r");
    EXPECT_EQ(dump.All("SystemInfo", "CSD Version").at(0) + "\n", release);
    unsigned version[3] = {};
    // Parts that the release lacks stay 0. "5.15.0-91-generic" gives 5, 15 and 0.
    std::sscanf(release.c_str(), "%u.%u.%u", &version[0], &version[1], &version[2]);
    EXPECT_EQ(dump.Number("SystemInfo", "Major Version"), version[0]);
    EXPECT_EQ(dump.Number("SystemInfo", "Minor Version"), version[1]);
    EXPECT_EQ(dump.Number("SystemInfo", "Build Number"), version[2]);
    // The dump keeps the number of processors in one byte, so larger machines show 255.
    EXPECT_EQ(dump.Number("SystemInfo", "Number of Processors"),
              std::min<uint64>(sysconf(_SC_NPROCESSORS_ONLN), 255));
    EXPECT_EQ(dump.ProcessId(), static_cast<uint32>(mId));
    EXPECT_THAT(ReadFile("/proc/cpuinfo"),
                HasSubstr(": " + dump.All("SystemInfo", "Vendor ID").at(0) + "\n"));

    Texts names = dump.All("ModuleList", "Module Name");
    const Texts identities = dump.All("ModuleList", "CodeView Record");
    ASSERT_EQ(identities.size(), names.size());
    EXPECT_THAT(names, testing::Contains(HasSubstr("/libc.so")));
    // The invalid byte comes back as the replacement character U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_THAT(names.at(0), HasSubstr("/A b \xC3\xA9\xF0\x9F\x98\x80 \xEF\xBF\xBD/CrashVictim-"));
    // The dumped name no longer leads to the file because of that replacement, so readelf gets the
    // real path.
    names[0] = mProgram;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The kernel maps this module without a file, so there are no notes to compare.
        if (names[i] == "[vdso]")
            continue;
        const std::string notes =
            RunCommand("llvm-readelf-14 --notes " + ShellWord(names[i]) + " | tr a-z A-Z");
        // The first four bytes, eight digits, mark the kind of record, and the build id is all
        // that follows. The notes are put in upper case to match the digits of obj2yaml.
        EXPECT_THAT(identities[i], StartsWith("4C457042"));
        EXPECT_THAT(notes, HasSubstr("BUILD ID: " + identities[i].substr(8) + "\n")) << names[i];
    }
}

TEST_F(Crash, WildStackPointerCostsOnlyThatStack) {
    ASSERT_EQ(Run("WildStackPointer"), SIGKILL);
    const Dump dump;
    // The victim sets RSP to -8 before the fault, where no stack can be read. The thread must
    // still be listed, with an empty stack.
    EXPECT_EQ(dump.All("ThreadList", "Content").at(dump.FaultingThread()), "");
    // Each other thread still has its stack in the memory list, which is therefore one entry
    // shorter than the thread list.
    EXPECT_EQ(dump.All("MemoryList", "Content").size() + 1, dump.All("ThreadList", "Content").size());
}

TEST_F(Crash, UniqueNamesAreUnrelatedPrivateFiles) {
    ASSERT_EQ(Run("BadAccess", kEverything | kCrashUniqueNames, "reports/"), SIGKILL);
    std::map<std::string, std::filesystem::path> files;
    for (const std::filesystem::path& file : std::filesystem::directory_iterator("reports")) {
        files[file.extension()] = file;
        EXPECT_THAT(file.string(), StartsWith("reports/zorv"));
        EXPECT_EQ(PermissionsOf(file), 0600);
    }
    // Files with the same extension would share one map entry, so the count is checked as well.
    EXPECT_EQ(CountEntries("reports"), 2);
    EXPECT_NE(files[".dmp"].stem(), files[".kvp"].stem());
    EXPECT_EQ(ReadFile("events"), ReporterLine(files[".dmp"], files[".kvp"]) + kCallbackLine);
}

TEST_F(Crash, MetadataAndReporterAreOptional) {
    ASSERT_EQ(Run("BadAccess", kCrashWriteMinidump | kCrashLaunchReporter), SIGKILL);
    // Built before the second run, which replaces mId.
    const std::string first = ReporterLine("crash.dmp", "") + kCallbackLine;
    ASSERT_EQ(Run("BadAccess", kCrashWriteMinidump), SIGKILL);
    // Both runs append to the same file. The second one, without a reporter, adds just its
    // callback line.
    EXPECT_EQ(ReadFile("events"), first + kCallbackLine);
    EXPECT_FALSE(std::filesystem::exists("crash.kvp"));
}

TEST_F(Crash, MissingReporterLeavesOneCallback) {
    std::filesystem::remove("ZorvCrashReporter");
    EXPECT_EQ(Run("BadAccess"), SIGKILL);
    // A forked child that failed to start the reporter and ran on into the callback would add a
    // second line.
    EXPECT_EQ(ReadFile("events"), kCallbackLine);
}

TEST_F(Crash, ReporterStartsWithDefaultSignalsAndNoOtherDescriptors) {
    // A program of our own, since a shell would clear its signal mask itself.
    const TestChildProgram reporter;
    reporter.Quit();
    std::filesystem::remove("ZorvCrashReporter");
    std::filesystem::create_symlink(reporter.Path(), "ZorvCrashReporter");
    ASSERT_EQ(Run("BadAccess"), SIGKILL);
    const std::vector<unsigned> started = reporter.Started();
    ASSERT_EQ(started.size(), 1u);
    const ChildReport report = reporter.ReportOf(started[0]);
    // Counted from the program name at 0, the arguments are -minidump, the dump, -metadata, the
    // metadata, -pid and, at 6, the process id.
    EXPECT_EQ(report.arguments.at(6), std::to_string(mId));
    EXPECT_EQ(report.facts.at("defaultSignals"), "1");
    EXPECT_EQ(report.facts.at("extraDescriptors"), "0");
}

// The victim limits its files to 4096 bytes, and growing a file past that raises SIGXFSZ, which by
// default ends a process. The expected SIGKILL, reporter and callback show that the handler got
// past it. The empty last brackets show that an incomplete dump has no "MDMP" at its start.
TEST_F(Crash, DumpThatDoesNotFitHasNoHeaderAndStopsNothing) {
    EXPECT_EQ(Run("FullDisk"), SIGKILL);
    EXPECT_EQ(ReadFile("events"), ReporterLine("crash.dmp", "crash.kvp", "") + kCallbackLine);
}

// The callback writes its line and then faults. The victim's earlier SIGSEGV handler would return
// to that fault without end, so here the process must die of SIGSEGV itself. The single reporter
// line shows that the second fault is not reported.
TEST_F(Crash, CrashInsideTheCallbackEndsTheProcessAndKeepsTheDump) {
    EXPECT_EQ(Run("CallbackCrashes"), SIGSEGV);
    EXPECT_EQ(ReadFile("events"), ReporterLine() + kCallbackLine);
    EXPECT_EQ(Dump().Number("Exception", "Thread ID"), mId);
}

TEST_F(Crash, ForkedChildIsDeclinedAndTheHandlerStays) {
    EXPECT_EQ(Run("ChildFirst"), SIGKILL);
    // The forked child dies of its own SIGTRAP and leaves no dump. The parent crashes afterwards,
    // and the reporter gets the parent's id.
    EXPECT_EQ(ReadFile("events"), "child trapped\nno dump\n" + ReporterLine() + kCallbackLine);
}

} // namespace
} // namespace Zorv
