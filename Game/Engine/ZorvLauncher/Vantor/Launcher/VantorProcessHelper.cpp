/*
 * Keeps one process-wide record, behind a single mutex, of three executable paths and the two
 * children launched from them, and starts, waits for and kills those children. Init fills in the
 * paths and raises the initialised flag, and StartProcess turns a path into a launch and stores
 * the handle. The query, wait and end functions copy the shared handle under the mutex and work on
 * the copy after releasing it, so a slow wait blocks nobody else. Remove lowers the flag and wakes
 * pausing launches, but leaves paths and handles in place for a later Init.
 */
#include "Vantor/Launcher/VantorProcessHelper.h"

#include "Vantor/Launcher/VantorServerController.h"
#include "Vantor/Support/VantorClock.h"
#include "Vantor/Support/VantorGuard.h"
#include "Vantor/Support/VantorNames.h"
#include "ZorvConcurrency/MultiProcess/Process.h"
#include "ZorvConcurrency/MultiProcess/ProcessEnumerator.h"
#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

namespace {

// One pause of StartProcess, which makes two after an attempted launch and one after a refusal: 10
// or 5 seconds.
constexpr uint32 kLaunchWaitMs = 5000;
constexpr uint32 kEndWaitMs = 20'000;
constexpr uint32 kDyingWaitMs = 2000;

/// Shared, so that a thread can wait on a child that another one forgets meanwhile.
using Child = std::shared_ptr<const Zorv::ProcessHandle>;

struct VantorProcessHelper {
    std::mutex mutex; ///< Guards all of the rest.
    // Indexed by process type. The launcher's type fits here but lies beyond the end of
    // `children`, so the bounds check refuses it wherever a child is needed.
    std::array<std::string, VANTORPROCESSTYPE_LAUNCHER + 1> paths;
    std::string defaultGamePath;
    std::array<Child, VANTORPROCESSTYPE_GAME + 1> children;
    std::array<std::string, VANTORPROCESSTYPE_GAME + 1> childPaths; ///< What each was launched from.

    // Counts the removals. A pausing launch compares this with the count it started from, so it
    // also notices a Remove that a new Init follows at once, which the flag alone would hide.
    unsigned removals = 0;
    std::condition_variable removed;
};

/// Whether the helper is initialised. Changed under its mutex.
constinit std::atomic<bool> gVantorProcessHelper = false;

VantorProcessHelper& Helper() {
    static Zorv::Immortal<VantorProcessHelper> helper;
    return *helper;
}

bool CheckInitialized() {
    return gVantorProcessHelper || Vantor_Fail("VantorProcessHelper is not yet initialized.\n");
}

/// Whether the helper is initialised and `table` has an entry for `type`.
template <typename Table>
bool CheckType(const Table& table, int type) {
    // The cast turns a negative type into a huge number, so one comparison refuses both ends: -1
    // becomes the largest size_t. Callers hold the mutex, so that the flag and the table cannot
    // change between this check and their use of the entry.
    return CheckInitialized() &&
           (static_cast<std::size_t>(type) < table.size() || Vantor_Fail("Unknown process type.\n"));
}

std::string StoredPath(const char* path) {
    // Measures at most kMaxPath - 1 characters, which leaves room for the terminator in a buffer
    // of kMaxPath. A path of 1,500 characters keeps its first 1,023, and null is stored as an
    // empty path.
    return {Zorv::OrEmpty(path), Zorv::std_strnlen(Zorv::OrEmpty(path), Zorv::kMaxPath - 1)};
}

/// False after a logged refusal. `child` is null when none was started.
bool FindChild(int type, Child& child) {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    if (!CheckType(helper.children, type))
        return false;
    child = helper.children[type];
    return true;
}

/// A killed process takes a moment to go, and until it has, the launch of a successor would be refused.
bool Kill(const Zorv::ProcessHandle& process) {
    const bool signalled = Zorv::processKill(process);
    // After a failed signal the wait of 0 merely looks whether the process had already ended,
    // which counts as success. After a delivered signal the result is true even if the process
    // outlasts the wait.
    return Zorv::processWait(process, signalled ? kDyingWaitMs : 0) == Zorv::kProcessEnded || signalled;
}

bool WaitAndKill(const Child& child, uint32 timeoutMs) {
    // No child counts as done. The kill is reached only when the wait did not see the process end,
    // so a child that exits in time is never signalled.
    return !child ||
           Zorv::processWait(*child, VantorClock::Get().ProcessWaitMs(timeoutMs)) == Zorv::kProcessEnded ||
           Kill(*child);
}

std::vector<std::string> ArgumentsFor(int type, const std::string& commandLine) {
    if (type == VANTORPROCESSTYPE_AIR)
        return std::vector<std::string>(commandLine.empty() ? 0 : 1, commandLine);
    std::vector<std::string> pieces = Zorv::SplitString(commandLine, "\"");
    // `"save one" "fast"` leaves `save one` and `fast`, because the single space between the
    // quoted parts is a blank piece. An empty piece goes too, as the search finds nothing in it.
    std::erase_if(pieces,
                  [](const std::string& piece) { return piece.find_first_not_of(' ') == piece.npos; });
    return pieces;
}

/// The caller holds the helper's mutex, so that even the quickest child is on record before it can report.
VantorLaunchResult Launch(VantorProcessHelper& helper, int type, const std::string& commandLine) {
    if (!CheckType(helper.paths, type))
        return VantorLaunchResult::Refused;
    // A launcher's handle goes into this local and is forgotten on return, so a launcher is never
    // refused for already running.
    Child untracked;
    Child& child = type == VANTORPROCESSTYPE_LAUNCHER ? untracked : helper.children[type];
    if (child && Zorv::processIsRunning(*child)) {
        Vantor_Fail("Process is already running.\n");
        return VantorLaunchResult::Refused;
    }

    // Init can replace the paths while a child lives on. This record lets TerminateProcesses tell
    // whether the child came from the path that is current by then.
    if (type != VANTORPROCESSTYPE_LAUNCHER)
        helper.childPaths[type] = helper.paths[type];
    const std::string path = VantorProcessHelper_ResolvePath(helper.paths[type].c_str());
    const std::string directory = Zorv::processGetHomeDirectory(path.c_str());
    const auto handle = std::make_shared<Zorv::ProcessHandle>();
    if (!Zorv::processLaunchWithArgs(path.c_str(), directory.c_str(), ArgumentsFor(type, commandLine),
                                     handle.get())) {
        Vantor_LogSystemError("VantorAgent_DebugLoop");
        if (type == VANTORPROCESSTYPE_AIR)
            Vantor_Fail(directory.c_str());
        Vantor_Fail(kVantorLaunchFailure);
        return VantorLaunchResult::Failed;
    }

    // Stored only after a successful launch. A failed one leaves the slot with its former handle,
    // which is null or belongs to a process that has ended.
    child = handle;
    if (type == VANTORPROCESSTYPE_AIR) {
        Vantor_LogFormat(kVantorInfo, kVantorMediumTextSize,
                         "Using registered HWND: %d to launch the air client.\n",
                         VantorServerController_GetRegisteredHWND());
    }
    return VantorLaunchResult::Started;
}

} // namespace

int VantorProcessHelper_Init(const char* launcherPath, const char* airPath, const char* gamePath) {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    helper.paths[VANTORPROCESSTYPE_LAUNCHER] = StoredPath(launcherPath);
    helper.paths[VANTORPROCESSTYPE_AIR] = StoredPath(airPath);
    // A repeated Init also discards a game path chosen through SelectGamePath, as both the current
    // and the default one are overwritten.
    helper.paths[VANTORPROCESSTYPE_GAME] = helper.defaultGamePath = StoredPath(gamePath);
    gVantorProcessHelper = true;
    return 1;
}

int VantorProcessHelper_Remove() {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    if (!CheckInitialized())
        return 0;
    gVantorProcessHelper = false;
    // Changed under the mutex that the pausing launches wait with, so none can miss it between
    // testing the count and going to sleep.
    ++helper.removals;
    helper.removed.notify_all();
    return 1;
}

int VantorProcessHelper_GetProcessPath(int type, std::string& out) {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    const bool known = CheckType(helper.paths, type);
    out = known ? helper.paths[type] : "";
    return known;
}

std::optional<std::string> VantorProcessHelper_GetGamePath() {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    return gVantorProcessHelper ? std::optional(helper.paths[VANTORPROCESSTYPE_GAME]) : std::nullopt;
}

int VantorProcessHelper_GetProcessId(int type, uint32* out) {
    Child child;
    // `known` tells a refused type from a missing child: a valid type without a child gives id 0
    // and returns 1, a refused one gives id 0 and returns 0.
    const bool known = FindChild(type, child);
    *out = child ? Zorv::processGetId(*child) : 0;
    return known;
}

int VantorProcessHelper_IsProcessRunning(int type, int* out) {
    Child child;
    const bool known = FindChild(type, child);
    if (out)
        *out = child && Zorv::processIsRunning(*child);
    return known && out;
}

VantorLaunchResult VantorProcessHelper_StartProcess(int type, const char* commandLine) {
    Vantor_LogLevel(kVantorInfo, "New thread go!\n");
    Vantor_LogLevel(kVantorInfo, "Starting Process Thread Spinning\n");

    VantorProcessHelper& helper = Helper();
    // A unique_lock, because the pauses below must give the mutex up while they wait.
    std::unique_lock lock(helper.mutex);
    const VantorLaunchResult result = Launch(helper, type, Zorv::OrEmpty(commandLine));
    // Taken before the pause, whose calls may overwrite errno, since the log entry is written only
    // afterwards.
    const int error = errno;

    // `removals` is copied here, once for both pauses and still under the lock of the launch. A
    // Remove during the first pause therefore ends the second one at once as well.
    const auto pause = [&, removals = helper.removals] {
        const Zorv::Platform::Deadline deadline(VantorClock::Get().ProcessWaitMs(kLaunchWaitMs));
        deadline.Wait(helper.removed, lock, [&] { return helper.removals != removals; });
    };
    if (result != VantorLaunchResult::Refused)
        pause();
    if (result == VantorLaunchResult::Started) {
        char name[kVantorNameSize];
        Vantor_ProcessTypeToString(type, name, sizeof name);
        Vantor_LogFormat(kVantorInfo, kVantorEntrySize, "StartProcess [%s] successful\n", name);
    } else {
        Vantor_LogFormat(kVantorError, kVantorEntrySize, "Process Start: %d\n", error);
    }
    pause();
    return result;
}

int VantorProcessHelper_WaitAndKillProcess(int type, uint32 timeoutMs) {
    Child child;
    return FindChild(type, child) && WaitAndKill(child, timeoutMs);
}

int VantorProcessHelper_EndProcess(int type) {
    Child child;
    if (!FindChild(type, child))
        return 0;
    // The result is ignored: the child is forgotten below even if it could not be killed, and the
    // function still returns 1.
    WaitAndKill(child, kEndWaitMs);

    // A successor may have been started during the wait.
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    // Compares the handles themselves, so only the child that was waited for is forgotten and a
    // successor keeps its slot.
    if (helper.children[type] == child)
        helper.children[type].reset();
    return 1;
}

int VantorProcessHelper_TerminateProcesses(int type) {
    VantorProcessHelper& helper = Helper();
    std::unique_lock lock(helper.mutex);
    if (!CheckType(helper.paths, type))
        return 0;
    // Copied, because the mutex is released before the killing and another thread may then select
    // a different path.
    const std::string path = helper.paths[type];
    const bool launchedFromThere = type != VANTORPROCESSTYPE_LAUNCHER && helper.childPaths[type] == path;
    const Child child = launchedFromThere ? helper.children[type] : nullptr;
    lock.unlock();

    // The process table has only resolved paths, so our own child may not be found there.
    const bool found = Zorv::processTerminate(path.c_str(), true, 0);
    // `found` stands last so that the own child is waited for even when the search by path has
    // already hit it.
    return (child && Zorv::processIsRunning(*child) && Kill(*child)) || found;
}

int VantorProcessHelper_SelectGamePath(const char* path) {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    if (!CheckInitialized())
        return 0;
    // Null restores the default, whereas an empty string is stored as an empty path.
    helper.paths[VANTORPROCESSTYPE_GAME] = path ? StoredPath(path) : helper.defaultGamePath;
    // Without the old handle, the next launch is not refused while the earlier game still runs.
    helper.children[VANTORPROCESSTYPE_GAME].reset();
    return 1;
}

void VantorProcessHelper_OverrideGamePath(const char* path) {
    ZORV_ASSERT(gVantorProcessHelper);
    VantorProcessHelper_SelectGamePath(path);
}

void VantorProcessHelper_RestoreDefaultGamePath() {
    VantorProcessHelper_OverrideGamePath(nullptr);
}

std::string VantorProcessHelper_ResolvePath(const char* path) {
    path = Zorv::OrEmpty(path);
    // ".//game" and "././game" are spellings of "./game", which is the bare name "game".
    std::string_view name = path;
    // Each round drops the dot and all slashes after it. ".//game" loses three characters at once,
    // "././game" loses two twice, and both end as "game". For "./" alone the search finds nothing,
    // and the minimum cuts at the end instead.
    while (name.starts_with("./"))
        name.remove_prefix(std::min(name.find_first_not_of('/', 1), name.size()));
    const std::string bare(name);
    char directory[Zorv::kMaxPath];
    // Only a name without a directory part goes on to the executable's directory. "./bin/game" has
    // one and is returned just as it was passed, with its "./".
    if (!Zorv::std_splitpath(bare.c_str(), nullptr, 0, directory, sizeof directory, nullptr, 0, nullptr, 0) ||
        Zorv::std_strcmp(directory, ".") != 0)
        return path;
    // The check and the launch both take the file from here, which no working directory or search path
    // can change.
    return Zorv::GetExecutableDirectory(sizeof directory, directory) ? directory + bare : "";
}

bool VantorProcessHelper_FileExists(const char* path) {
    path = Zorv::OrEmpty(path);
    const std::string expected = VantorProcessHelper_ResolvePath(path);
    if (Zorv::IsFile(expected.c_str()))
        return true;
    Vantor_LogFormat(kVantorError, kVantorMediumTextSize, "The file [%s] does not exist.  Expected path: %s.",
                     path, expected.c_str());
    return false;
}

int VantorProcessHelper_VerifyAllNeededFilesExist() {
    VantorProcessHelper& helper = Helper();
    const std::scoped_lock lock(helper.mutex);
    bool allExist = true;
    // The file check stands before the `&&`, so each missing file gets its log entry and not just
    // the first.
    for (const int type : {VANTORPROCESSTYPE_LAUNCHER, VANTORPROCESSTYPE_AIR, VANTORPROCESSTYPE_GAME})
        allExist = VantorProcessHelper_FileExists(helper.paths[type].c_str()) && allExist;
    return allExist;
}
