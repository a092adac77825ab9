/*
 * Puts a shared context under real files, threads, forked processes and namespaces, and checks the
 * outcome through its API and in the raw bytes of the context file. Locked, Set and Get bracket an
 * access with Lock and Unlock, while Peek, Poke and the plain helpers reach the same file past the
 * API. Child runs its body in a forked process and hands failed checks back as an exit status,
 * which the parent sees when it waits. Bytes sent over pipes made before the fork put the
 * processes in order. Several tests count up by a read and a separate write, so an access that
 * slips past the lock shows as a sum that is too small.
 */
#include "ZorvConcurrency/SharedContext/SharedContext.h"

#include "Support/Channel.h"
#include "Support/Files.h"
#include "Support/Processes.h"
#include "Support/Sanitizers.h"
#include "ZorvPlatform/Descriptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace Zorv {
namespace {

using namespace std::chrono_literals;
using Testing::Channel;
using Testing::Eventually;
using Handle = std::unique_ptr<SharedContext, decltype(&SharedContext::Close)>;
using Words = std::vector<int32>;

// Relative to the working directory, while the context finds its folder through HOME. Both lead to
// one file as long as HOME names that directory, which the fixture sees to.
constexpr char kPath[] = ".QEL/n_ctx";
// Stands for a missing key in what Get returns, so no test may store this value.
constexpr uint32 kAbsent = 0xAB5E27;
// Tests that count keep key 0 for the counter and start their other keys at 1 or above, since a
// key equal to it would overwrite the count.
constexpr uint32 kCounter = 0;

// Places in the file.
constexpr int kLockWord = 4, kFileSize = 8, kUsedSize = 12, kProcesses = 276, kFree = 280, kValues = 284;

Handle Open(const char* name = "n") {
    return {SharedContext::Open(name), SharedContext::Close};
}

// The lock object is made before the action runs and goes after the result has been formed, so the
// result may be computed from memory that the lock guards. A unique_ptr does not call its deleter
// on null, so a failed Lock is not followed by Unlock.
template <typename Action>
auto Locked(const Handle& handle, Action action) {
    const Handle lock(SharedContext::Lock(handle.get()), SharedContext::Unlock);
    EXPECT_TRUE(lock);
    return action(handle.get());
}

bool Set(const Handle& handle, uint32 key, uint32 value) {
    return Locked(handle,
                  [&](SharedContext* context) { return SharedContext::SetValue(context, key, value); });
}

// Checks as well that GetValue leaves its output alone when it reports no key: a result of false
// passes only if value is still kAbsent, and a result of true only if it is something else.
uint32 Get(const Handle& handle, uint32 key) {
    uint32 value = kAbsent;
    const bool found =
        Locked(handle, [&](SharedContext* context) { return SharedContext::GetValue(context, key, value); });
    EXPECT_EQ(found, value != kAbsent);
    return value;
}

/// Adds a key of its own, which makes the file grow, and counts up in two steps that only the lock joins.
void Contribute(const Handle& handle, uint32 key) {
    Locked(handle, [&](SharedContext* context) {
        // The counter must have been set beforehand, as the pointer is used at once.
        const uint32 count = *SharedContext::GetValuePointer(context, kCounter);
        // The key goes in before the count goes up, so a process killed between the two leaves a
        // key that is not counted yet, and not a count without its key. The counter's pointer is
        // asked for again afterwards, because SetValue can make the file grow and an earlier
        // pointer need not hold then.
        EXPECT_TRUE(SharedContext::SetValue(context, key, ~key));
        *SharedContext::GetValuePointer(context, kCounter) = count + 1;
    });
}

/// Long enough for a thread on another core to come between; too short to give up the core.
void Dawdle() {
    std::atomic<int> spins = 0;
    while (spins.fetch_add(1, std::memory_order_relaxed) < 1000) {
    }
}

/// Counts up in two steps that only the lock joins, with a moment between them for another to slip in.
void CountUp(const Handle& handle, int times) {
    for (int n = 0; n < times; ++n) {
        Locked(handle, [](SharedContext* context) {
            uint32* counter = SharedContext::GetValuePointer(context, kCounter);
            // Two holders at once could both read 5 and both write 6; one count would be lost and
            // the final sum would be too small.
            const uint32 count = *counter;
            Dawdle();
            *counter = count + 1;
        });
    }
}

/// Where the counter lies in the file, for those that do not map it.
off_t CounterPlace(const Handle& handle) {
    // An offset, unlike a pointer, means the same to every process. With one process record and
    // the counter as the first value, the record starts at 304 and its value lies at 308.
    return Locked(handle, [](SharedContext* context) {
        return SharedContext::GetFile(context).PointerToOffset(
            SharedContext::GetValuePointer(context, kCounter));
    });
}

// A flock belongs to the opening and not to the process, so a lock taken through this descriptor
// competes with the context's lock even inside one process.
Platform::UniqueDescriptor OpenPlainly() {
    return Platform::UniqueDescriptor(open(kPath, O_RDWR | O_CLOEXEC));
}

/// Counts up as another program would: under the whole-file lock of an opening of its own, with the file's
/// reads and writes.
void CountUpPlainly(off_t place, int times) {
    // A failed ASSERT returns from the function; the descriptor then closes and its lock ends with
    // it, so the other counters do not wait for it.
    const Platform::UniqueDescriptor file = OpenPlainly();
    for (int n = 0; n < times; ++n) {
        ASSERT_EQ(flock(file.Get(), LOCK_EX), 0);
        uint32 count = 0;
        ASSERT_EQ(pread(file.Get(), &count, sizeof count, place), 4);
        Dawdle();
        ++count;
        ASSERT_EQ(pwrite(file.Get(), &count, sizeof count, place), 4);
        ASSERT_EQ(flock(file.Get(), LOCK_UN), 0);
    }
}

/// Whether another opening of the file could take its whole-file lock now. It lets go at once.
bool IsFileFree() {
    // The temporary descriptor lives to the end of the full expression: the lock is tried while
    // the file is open, and the close drops it again. LOCK_NB makes a held lock fail at once
    // instead of waiting.
    return flock(OpenPlainly().Get(), LOCK_EX | LOCK_NB) == 0;
}

// Words past the end of the file stay 0, and an offset beyond the end makes copy throw.
Words Peek(std::size_t offset, std::size_t count = 1) {
    Words words(count);
    Testing::ReadFile(kPath).copy(reinterpret_cast<char*>(words.data()), 4 * count, offset);
    return words;
}

void Poke(int offset, int32 value) {
    // An fstream opens for reading and writing and keeps the contents, where an ofstream would
    // empty the file first. The bytes are written out at the latest when the temporary closes at
    // the end of the statement.
    std::fstream(kPath).seekp(offset).write(reinterpret_cast<const char*>(&value), sizeof value);
}

/// A forked process, killed at the latest when this object goes.
class Child {
public:
    // In the child fork returns 0 and the constructor does not return: the body runs here on a
    // copy of the parent's memory, and _exit ends the process. Objects that the parent had in
    // scope are therefore not destroyed in the child, so a handle it inherits is not closed on the
    // way out.
    explicit Child(const std::function<void()>& body) : mId(fork()) {
        if (mId != 0)
            return;
        // Ends a hung child after 100 seconds, which the waiting parent sees as a nonzero status.
        // A body that calls alarm again replaces this limit.
        alarm(100);
        body();
        // _exit does not flush the standard streams as exit does, so messages still in a buffer
        // would be lost.
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure());
    }
    // A copy would kill and collect the same process a second time. As a child can be neither
    // copied nor moved, tests build it in place, in an optional or in a deque, which leaves its
    // elements where they are when it grows at the end.
    Child(const Child&) = delete;
    ~Child() {
        // Comes before Wait, which would otherwise sit until the alarm for a child that stays in
        // pause.
        Kill();
        Wait();
    }

    /// Returns when the child has ended, but leaves it uncollected.
    void Kill() const {
        // mId is -1 once Wait has collected the child, and kill with -1 signals every process it
        // may, hence the test for a positive id. Waiting here means that the process has ended,
        // and its descriptors are closed, before the caller goes on. WNOWAIT leaves it a zombie,
        // so its id cannot go to another process yet.
        siginfo_t ending{};
        if (mId > 0 && kill(mId, SIGKILL) == 0)
            waitid(P_PID, mId, &ending, WEXITED | WNOWAIT);
    }

    /// Kills it when it has not ended in time, as the first process of a process-id namespace needs: no
    /// signal of its own, such as its alarm, ends it.
    int WaitAtMost(std::chrono::milliseconds limit) {
        Eventually(
            [&] {
                // With WNOHANG, waitid also returns 0 while the child still runs and then leaves
                // si_pid at 0, so the id has to be compared too. A child that ran out of time
                // comes back with the status of a SIGKILL, for which WIFEXITED is false.
                siginfo_t ending{};
                return waitid(P_PID, mId, &ending, WEXITED | WNOWAIT | WNOHANG) == 0 && ending.si_pid == mId;
            },
            limit);
        Kill();
        return Wait();
    }

    int Wait() {
        // The raw status is 0 only for an exit with code 0, so comparing it with 0 catches failed
        // checks and deaths by signal alike. The exchange makes a second call return -1 without
        // waiting, which lets the destructor follow an explicit Wait.
        int status = -1;
        if (mId > 0)
            waitpid(std::exchange(mId, -1), &status, 0);
        return status;
    }

private:
    pid_t mId;
};

class SharedContextTest : public testing::Test {
protected:
    SharedContextTest() {
        std::filesystem::create_directory(".QEL");
        setenv("HOME", mHome.c_str(), 1);
    }

    /// In a child: tells the parent, which receives one byte, and stays.
    void ReportAndStay() const {
        mReports.Send("!");
        pause();
    }

    const std::string mHome = std::filesystem::current_path();
    // Exists before a test forks, so that parent and child share its two ends. When Receive
    // returns in the parent, the child has got as far as its Send, whatever the scheduling.
    const Channel mReports{Channel::Kind::Pipe};
};

/// Opens contexts for a test that runs twice: here, and in a child without /proc. There no context can be
/// opened, since no process can be looked up, so that run takes handles opened here beforehand, which each
/// process that forks from it gets as openings of its own.
class Openings {
public:
    /// Each Next opens a context.
    Openings() = default;
    /// Next hands out `count` handles opened now.
    explicit Openings(int count) {
        // Kept apart from the queue's state: an exhausted queue must count as a failure and not
        // fall back to opening a context.
        mIsAhead = true;
        for (int n = 0; n < count; ++n)
            mAhead.push_back(Open());
    }

    bool AreAhead() const { return mIsAhead; }

    Handle Next() {
        if (!mIsAhead)
            return Open();
        EXPECT_FALSE(mAhead.empty()) << "Too few contexts opened ahead";
        if (mAhead.empty())
            return Handle(nullptr, SharedContext::Close);
        Handle next = std::move(mAhead.front());
        mAhead.pop_front();
        return next;
    }

private:
    bool mIsAhead = false;
    std::deque<Handle> mAhead;
};

/// Runs `test` here, and once more in a child where /proc is masked, whose forks must open their files
/// anew by name.
void HereAndWithoutProc(int openings, const std::function<void(Openings&)>& test) {
    {
        SCOPED_TRACE("with /proc");
        Openings here;
        test(here);
    }
    SCOPED_TRACE("without /proc");
    // The count has to cover each Next that the test calls, also the one for a row that it then
    // skips.
    Openings ahead(openings);
    // GTEST_SKIP returns from this function alone; the run with /proc is over by then and its
    // results stand.
    if (!Testing::InChildWithoutProc([&] { test(ahead); }))
        GTEST_SKIP() << "No mount namespace to mask /proc in here";
}

// The header ends at 288, with the heads of the process, free and value lists in its last three
// words and -1 for an empty list. A process record takes 16 bytes, with the id, the start in
// seconds since boot and, in its last word, the next record. A value record takes 12: key, value,
// next.
TEST_F(SharedContextTest, WritesTheDocumentedBytes) {
    // The usual mask would strip bits from the new file's mode, and 0660 would not show.
    umask(0);
    Handle handle = Open();
    EXPECT_EQ(Testing::PermissionsOf(kPath), 0660u);
    // The process record ends at 288 + 16 = 304, the used size. The 40 bytes up to 344 are room
    // for three values of 12 bytes.
    EXPECT_EQ(std::filesystem::file_size(kPath), 344u);
    EXPECT_EQ(Testing::ReadFile(kPath).substr(0, 4), "PRED");
    EXPECT_EQ(Peek(kLockWord, 4), (Words{0, 344, 304, 'n'}));
    EXPECT_EQ(Peek(kProcesses, 4), (Words{288, -1, -1, getpid()}));
    EXPECT_EQ(Peek(300), Words{-1});
    timespec sinceBoot{};
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    EXPECT_NEAR(Peek(292)[0], sinceBoot.tv_sec, 100);
    EXPECT_EQ(Locked(handle, [](SharedContext*) { return Peek(kLockWord); }), Words{1});

    for (const uint32 key : {1, 2, 3, 4})
        EXPECT_TRUE(Set(handle, key, 10 * key));
    EXPECT_TRUE(Set(handle, 2, 99));
    EXPECT_EQ(Get(handle, 5), kAbsent);
    // Four values end at 304 + 4 * 12 = 352, so the fourth made the file grow by 8 bytes. Setting
    // key 2 again changed its record in place and took no room.
    EXPECT_EQ(std::filesystem::file_size(kPath), 352u);
    // A new value becomes the head of the list and points to the one before it: 340, 328, 316,
    // 304, then -1.
    EXPECT_EQ(Peek(304, 12), (Words{1, 10, -1, 2, 99, 304, 3, 30, 316, 4, 40, 328}));

    handle.reset();
    // Closing moves the process record at 288 from the process list to the free list. The values
    // remain in the file, headed by key 4 at 340.
    EXPECT_EQ(Peek(kLockWord, 3), (Words{0, 352, 352}));
    EXPECT_EQ(Peek(kProcesses, 3), (Words{-1, 288, 340}));
}

TEST_F(SharedContextTest, RefusesBadNamesAndHomesWithoutTouchingTheDisk) {
    // The whole path may have 259 characters. A home of 20 and the 10 of the fixed parts, for
    // example, leave 229 for the name.
    const std::string longest(259 - mHome.size() - std::strlen("/.QEL/_ctx"), 'x');
    const std::string tooLong = longest + "x";
    for (const char* name : {tooLong.c_str(), "../n", "a\\b", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(Open(name));
    for (const char* home : {"", "missing"}) {
        setenv("HOME", home, 1);
        EXPECT_FALSE(Open());
    }
    unsetenv("HOME");
    EXPECT_FALSE(Open());
    // The one entry is .QEL itself: the refused openings made neither a file nor the missing home.
    // This needs a working directory that was empty before the fixture.
    EXPECT_EQ(Testing::CountEntries(".") + Testing::CountEntries(".QEL"), 1);

    setenv("HOME", mHome.c_str(), 1);
    EXPECT_TRUE(Open(longest.c_str()));
}

TEST_F(SharedContextTest, ValuesLastWhileAnAttachedProcessLives) {
    const Child first([&] {
        Handle handle = Open();
        Set(handle, 1, 11);
        // Frees the handle but, unlike Close, leaves the process on the list, so the values stay
        // in use for as long as this child lives.
        SharedContext::Destroy(handle.release());
        ReportAndStay();
    });
    mReports.Receive(1);
    EXPECT_EQ(Get(Open(), 1), 11u);
    first.Kill();

    // The killed child is not collected yet and its id still exists, but it must not count as
    // alive. As no other process is attached, this opening starts without values.
    const Handle handle = Open();
    EXPECT_EQ(Get(handle, 1), kAbsent);
    EXPECT_TRUE(Locked(handle, SharedContext::IsAnyProcessAlive));
    // The same id with another start time is another process.
    Poke(292, Peek(292)[0] + 1);
    EXPECT_FALSE(Locked(handle, SharedContext::IsAnyProcessAlive));
}

TEST_F(SharedContextTest, RecordsOfClosedAndDeadProcessesAreUsedAgain) {
    const Handle handle = Open();
    // Six openings follow: four by children that exit without closing, and two here, in rounds 0
    // and 2, that close. The child of round 2 meets the record of a dead process, those of rounds
    // 1 and 3 one that was closed. One record beside that of handle has to do for them all, which
    // gives 320.
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(Child([] { EXPECT_TRUE(Open().release()); }).Wait(), 0);
        EXPECT_TRUE(round % 2 || Open());
    }
    EXPECT_EQ(Peek(kUsedSize), Words{288 + 2 * 16});
}

TEST_F(SharedContextTest, FollowsGrowthByOthersAndStillDetachesItsOwnRecord) {
    const int descriptors = Testing::CountOpenDescriptors();
    Handle handle = Open();
    Handle other = Open();
    Locked(other, [](SharedContext* context) {
        ContextFile& file = SharedContext::GetFile(context);
        // Two process records end at 288 + 2 * 16 = 320, where the block starts. It ends at
        // 100321, and the next record starts at 100324, the next multiple of 4. A size close to
        // the 32-bit limit has to fail rather than wrap round to a small sum.
        EXPECT_EQ(file.Allocate(100'001), 320);
        EXPECT_EQ(file.Allocate(0xFFFFFFF0), -1);
        EXPECT_TRUE(SharedContext::SetValue(context, 1, 11));
        EXPECT_EQ(file.PointerToOffset(SharedContext::FindValueRecord(context, 1)), 100'324);
        EXPECT_EQ(file.PointerToOffset(file.OffsetToPointer(-1)), -1);
    });
    // This handle was opened while the file was small, so it has to take in the growth made
    // through the other one before it can reach a record beyond 100000.
    EXPECT_EQ(Get(handle, 1), 11u);
    handle.reset();
    // The later record leads the list, so it ran 304, 288. Detaching the first handle takes out
    // the last link: the word at 304 + 12 = 316 becomes -1, and 288 goes to the free list.
    EXPECT_EQ(Peek(kProcesses, 2), (Words{304, 288}));
    EXPECT_EQ(Peek(316), Words{-1});

    other.reset();
    EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors);
    EXPECT_EQ(Testing::ReadFile("/proc/self/maps").find(kPath), std::string::npos);
}

TEST_F(SharedContextTest, AFileThatCannotGrowRefusesNewKeysAndKeepsTheOld) {
    Testing::InChildProcess([] {
        const Handle handle = Open();
        Testing::LimitFileSize(344);
        // From 304 to the limit of 344 there are 40 bytes. Three values end at 340; a fourth would
        // end at 352 and a second process record at 356, so both are refused. Changing key 1 needs
        // no room.
        EXPECT_TRUE(Set(handle, 1, 1) && Set(handle, 2, 2) && Set(handle, 3, 3));
        EXPECT_FALSE(Set(handle, 4, 4));
        EXPECT_FALSE(Open());
        EXPECT_TRUE(Set(handle, 1, 11));
        EXPECT_EQ(Get(handle, 1) + Get(handle, 3), 14u);
        EXPECT_EQ(Peek(kUsedSize), Words{340});
    });
}

TEST_F(SharedContextTest, AnOpenerThatRunsOutOfDescriptorsLeavesTheValues) {
    const Handle handle = Open();
    Set(handle, 1, 11);
    rlimit usual{};
    getrlimit(RLIMIT_NOFILE, &usual);
    SharedContext* opened = nullptr;
    // With the limit raised by one at a time, the opening fails for want of a descriptor until it
    // has enough. None of the failed tries may take the file for a damaged one and discard its
    // values. Descriptors that are already open stay usable under the lower limit.
    for (rlimit limit{0, usual.rlim_max}; !opened && limit.rlim_cur < usual.rlim_cur; ++limit.rlim_cur) {
        setrlimit(RLIMIT_NOFILE, &limit);
        opened = SharedContext::Open("n");
    }
    setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_EQ(Get(Handle(opened, SharedContext::Close), 1), 11u);
}

TEST_F(SharedContextTest, DamageIsNotFollowedAndTheNextOpenerStartsAfresh) {
    // The process is at 288, and the values at 316 and then 304.
    const struct {
        int offset;
        int32 value;
        // Lock refuses a file whose first word or sizes are wrong. Damage in the lists does not
        // stop it and shows when a list is walked.
        bool canLock;
    } damages[] = {
        {0, 0, false},           {kFileSize, 1 << 20, false}, {kFileSize, 0, false}, {kUsedSize, 348, false},
        {kUsedSize, 4, false},   {kValues, 1 << 30, true},    {kValues, -8, true},   {kValues, 16, true},
        {kValues, 306, true},    {kValues, 320, true},        {312, 316, true},      {300, 288, true},
        {kProcesses, 340, true}, {kFree, 288, true},          {kFree, 308, true},
    };
    // Two values bring the used size to 328 in a file of 344 bytes. A used size of 348 thus lies
    // past the file, a value at 320 would end at 332, past the used part, and 306 is no multiple
    // of 4. The link to 316 in the record at 304 turns the values into a ring, as 288 at 300 does
    // with the single process record. A free list that starts at 288 claims a record in use.
    for (const auto& damage : damages) {
        SCOPED_TRACE(testing::Message() << damage.value << " at " << damage.offset);
        const Handle handle = Open();
        ASSERT_TRUE(Set(handle, 1, 11) && Set(handle, 2, 22));
        Poke(damage.offset, damage.value);
        if (damage.canLock) {
            // Key 3 does not exist, so the search runs towards the end of the list and meets the
            // damage. It has to give up there instead of following the link or going round for
            // ever. Set then refuses the key, but still adds it when the damage is in the process
            // or free list.
            EXPECT_EQ(Get(handle, 3), kAbsent);
            const bool areValuesDamaged = damage.offset == kValues || damage.offset == 312;
            EXPECT_EQ(Set(handle, 3, 33), !areValuesDamaged);
        } else {
            EXPECT_EQ(SharedContext::Lock(handle.get()), nullptr);
        }
        const Handle next = Open();
        EXPECT_EQ(Peek(kUsedSize), Words{304});
        EXPECT_EQ(Get(next, 1), kAbsent);
    }

    const Handle handle = Open();
    std::filesystem::resize_file(kPath, 0);
    // Touching a mapped page that lies past the end of its file raises SIGBUS, so Lock has to
    // notice the lost size before it reads through the mapping.
    EXPECT_EQ(SharedContext::Lock(handle.get()), nullptr);
}

TEST_F(SharedContextTest, ThreadsAndForkedChildrenMayShareOneHandle) {
    HereAndWithoutProc(1, [&](Openings& openings) {
        const Handle handle = openings.Next();
        Set(handle, kCounter, 0);
        // The three workers add 300 keys each from ranges of their own, 1000 to 1299, 2000 to 2299
        // and 3000 to 3299, so the counter has to end at 900.
        const auto work = [&](uint32 firstKey) {
            for (uint32 n = 0; n < 300; ++n)
                Contribute(handle, firstKey + n);
        };
        Child child([&] {
            work(1000);
            // The child's copy of the handle names its parent's record, which stays.
            SharedContext::Close(handle.get());
        });
        std::thread thread(work, 2000);
        work(3000);
        thread.join();
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_EQ(Get(handle, kCounter), 900u);
        EXPECT_EQ(Peek(kProcesses), Words{288});
    });
}

TEST_F(SharedContextTest, TheLockKeepsOutOtherHandlesAndOutlivesOneFreedMeanwhile) {
    const Handle handle = Open();
    const Handle third = Open();
    Handle other = Open();
    std::optional<Child> child;
    // Declared outside the locked action on purpose: the destructor of a future from std::async
    // waits for its task, and this task waits for the lock. A future that went out of scope inside
    // the action would block for good.
    std::future<bool> thread;
    Locked(handle, [&](SharedContext* context) {
        SharedContext::SetValue(context, 1, 11);
        thread = std::async(std::launch::async, [&] { return Set(third, 2, 22); });
        // Closes a second descriptor of the file in the process that holds the lock. With the
        // record locks of fcntl, any such close would end the process's locks on the file.
        SharedContext::Destroy(other.release());
        child.emplace([] { Set(Open(), 1, 33); });
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(thread.wait_for(0s), std::future_status::timeout) << "Another thread got the lock";
        EXPECT_EQ(*SharedContext::GetValuePointer(context, 1), 11u) << "Another process got the lock";
    });
    EXPECT_TRUE(thread.get());
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(Get(handle, 1), 33u);
    EXPECT_EQ(Get(handle, 2), 22u);
}

TEST_F(SharedContextTest, AThreadThatDoesNotHoldTheLockCannotLetGoOfIt) {
    const Handle handle = Open();
    const Handle other = Open();
    using Unlock = void (*)(SharedContext*);
    const std::pair<const char*, Unlock> unlocks[] = {
        {"the context's", SharedContext::Unlock},
        {"the file's",
         [](SharedContext* context) { SharedContext::GetFile(context).GetLockableFile().Unlock(); }},
    };
    for (const auto& [what, unlocking] : unlocks) {
        SCOPED_TRACE(what);
        const Unlock unlock = unlocking;
        std::future<bool> same;
        std::future<bool> opened;
        Locked(handle, [&](SharedContext* context) {
            std::thread([&] { unlock(context); }).join();
            EXPECT_EQ(Peek(kLockWord), Words{1});
            EXPECT_FALSE(IsFileFree()) << "Another program could lock the file";
            // Another thread, on this handle or another, waits as before.
            same = std::async(std::launch::async, [&] { return Set(handle, 1, 11); });
            opened = std::async(std::launch::async, [&] { return Set(other, 2, 22); });
            // These 200 ms are given to both threads, so the check of the second needs no wait of
            // its own.
            EXPECT_EQ(same.wait_for(200ms), std::future_status::timeout) << "A thread of this handle got in";
            EXPECT_EQ(opened.wait_for(0s), std::future_status::timeout)
                << "A thread of another handle got in";
            EXPECT_TRUE(SharedContext::GetFile(context).GetLockableFile().IsLockedByThisThread());
        });
        EXPECT_TRUE(same.get() && opened.get());
    }
    EXPECT_EQ(Get(handle, 1), 11u);
    EXPECT_EQ(Get(other, 2), 22u);
}

TEST_F(SharedContextTest, TheLockAndAPlainLockOfTheWholeFileKeepEachOtherOut) {
    const Handle handle = Open();
    Set(handle, 1, 11);
    EXPECT_EQ(Locked(handle, [](SharedContext*) { return IsFileFree(); }), false)
        << "Another program could lock the file meanwhile";
    EXPECT_TRUE(IsFileFree());

    const Child plain([&] {
        const Platform::UniqueDescriptor file = OpenPlainly();
        flock(file.Get(), LOCK_EX);
        ReportAndStay();
    });
    mReports.Receive(1);
    auto value = std::async(std::launch::async, [&] { return Get(handle, 1); });
    EXPECT_EQ(value.wait_for(200ms), std::future_status::timeout) << "Lock did not wait for another program";
    // The child does not unlock: its end closes the descriptor, which ends the flock and lets the
    // waiting Get go on.
    plain.Kill();
    EXPECT_EQ(value.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(value.get(), 11u);
}

TEST_F(SharedContextTest, CountsAddUpUnderEitherKindOfLock) {
    constexpr int kTimes = 300;
    const struct {
        const char* what;
        int processes; ///< That count through the context, or 0 for this process alone.
        int threads;   ///< In each of them.
        bool isShared; ///< Whether they use this process's handle, which they inherit.
        int plainProcesses;
    } rows[] = {
        {"threads beside another program", 0, 3, true, 1},
        {"processes of their own opening beside other programs", 2, 2, false, 2},
        {"forked children on their parent's handle beside another program", 2, 2, true, 1},
    };
    HereAndWithoutProc(std::size(rows), [&](Openings& openings) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            const Handle handle = openings.Next();
            // Each process that counts through an opening of its own opens it after the fork.
            if (!row.isShared && openings.AreAhead())
                continue;
            Set(handle, kCounter, 0);
            const off_t place = CounterPlace(handle);
            // The children wait for a byte from this pipe, and the parent sends one for each after
            // the last fork, so that they count at the same time and not one after another.
            const Channel go(Channel::Kind::Pipe);
            const auto countThroughTheContext = [&] {
                const Handle own = row.isShared ? Handle(nullptr, SharedContext::Close) : Open();
                // Comes after own and is therefore destroyed first, which joins the threads while
                // their context is still open.
                std::vector<std::jthread> threads;
                for (int thread = 0; thread < row.threads; ++thread)
                    threads.emplace_back([&] { CountUp(row.isShared ? handle : own, kTimes); });
            };
            std::deque<Child> children;
            for (int process = 0; process < row.processes; ++process) {
                children.emplace_back([&] {
                    go.Receive(1);
                    countThroughTheContext();
                });
            }
            for (int process = 0; process < row.plainProcesses; ++process) {
                children.emplace_back([&] {
                    go.Receive(1);
                    CountUpPlainly(place, kTimes);
                });
            }
            go.Send(std::string(children.size(), '!'));
            if (row.processes == 0)
                countThroughTheContext();
            for (Child& child : children)
                EXPECT_EQ(child.Wait(), 0);
            // Max counts this process as one when no children use the context. The rows give 3 + 1
            // = 4 counters and a sum of 1200, 2 * 2 + 2 = 6 and 1800, and 2 * 2 + 1 = 5 and 1500.
            const int counters = std::max(row.processes, 1) * row.threads + row.plainProcesses;
            EXPECT_EQ(Get(handle, kCounter), static_cast<uint32>(counters * kTimes));
        }
    });
}

TEST_F(SharedContextTest, AChildForkedAtAnyMomentOfTheLockLocksOnItsOwn) {
    constexpr int kTimes = 200;
    enum class Moment { Before, HeldHere, HeldByAnotherThread, HeldAndAwaited };
    constexpr Moment kMoments[] = {Moment::Before, Moment::HeldHere, Moment::HeldByAnotherThread,
                                   Moment::HeldAndAwaited};
    // For each moment two handles are taken here and one in the child. The child takes its handle
    // from its own copy of the queue, so the parent's queue still has it.
    HereAndWithoutProc(3 * std::size(kMoments), [&](Openings& openings) {
        for (const Moment moment : kMoments) {
            SCOPED_TRACE(testing::Message() << "moment " << static_cast<int>(moment));
            // The thread sanitizer stops a child that starts threads after a fork from several threads.
            if (Testing::kThreadSanitizer && moment >= Moment::HeldByAnotherThread)
                continue;
            const Handle handle = openings.Next();
            Set(handle, kCounter, 0);
            // Freed while the lock is held; the child gives its descriptor's number to a file of its own.
            SharedContext* freedHandle = openings.Next().release();
            const int freed = SharedContext::GetFile(freedHandle).GetDescriptor();

            std::promise<void> release;
            const std::shared_future<void> released = release.get_future().share();
            std::vector<std::jthread> parentThreads;
            if (moment == Moment::HeldHere) {
                ASSERT_TRUE(SharedContext::Lock(handle.get()));
            }
            if (moment >= Moment::HeldByAnotherThread) {
                std::promise<void> holding;
                parentThreads.emplace_back([&] {
                    Locked(handle, [&](SharedContext*) {
                        holding.set_value();
                        released.wait();
                    });
                });
                holding.get_future().wait();
            }
            if (moment == Moment::HeldAndAwaited) {
                parentThreads.emplace_back([&] { CountUp(handle, 1); });
                std::this_thread::sleep_for(20ms);
            }
            SharedContext::Destroy(freedHandle);

            Child child([&] {
                alarm(20);
                const Platform::UniqueDescriptor folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                // Puts the child's folder at the number that the freed handle had. Should the
                // context in the child still treat that number as its own, it would close or
                // replace the folder, and the second fstat would fail or show another inode.
                if (folder.Get() != freed)
                    dup2(folder.Get(), freed);
                struct stat own {};
                fstat(freed, &own);

                // What this thread held at the fork is its parent's: letting go of it, as the end of its
                // scope would, changes nothing, neither while the parent holds the lock nor while a thread
                // here does.
                const auto letGoOfTheCopy = [&](bool isHeld) {
                    SharedContext::Unlock(handle.get());
                    EXPECT_EQ(Peek(kLockWord), Words{isHeld});
                    EXPECT_EQ(IsFileFree(), !isHeld) << "Letting go of the copy ended a lock";
                };
                letGoOfTheCopy(moment != Moment::Before);
                // Sent after the first check, which needs the parent to hold the lock still; the
                // parent lets go once it has received this byte.
                mReports.Send("!");
                std::promise<void> holding;
                std::promise<void> letGo;
                std::thread holder([&] {
                    Locked(handle, [&](SharedContext*) {
                        holding.set_value();
                        letGo.get_future().wait();
                    });
                });
                holding.get_future().wait();
                letGoOfTheCopy(true);
                letGo.set_value();
                holder.join();

                // Two threads contend: one on the shared handle, one on a handle of the child's own.
                const Handle mine = openings.Next();
                std::thread other([&] { CountUp(handle, kTimes); });
                CountUp(mine, kTimes);
                other.join();

                struct stat still {};
                EXPECT_EQ(fstat(freed, &still), 0) << "The child's own file was closed";
                EXPECT_EQ(still.st_ino, own.st_ino);
            });
            mReports.Receive(1);
            if (moment == Moment::HeldHere)
                SharedContext::Unlock(handle.get());
            // Has to come before clear, which joins the thread that waits for this promise.
            release.set_value();
            parentThreads.clear();
            CountUp(handle, kTimes);
            EXPECT_EQ(child.Wait(), 0);
            // This thread and the child's two count 200 times each, which makes 600. The thread
            // that was waiting for the lock at the fork adds one in the parent alone, which makes
            // 601.
            EXPECT_EQ(Get(handle, kCounter),
                      static_cast<uint32>(3 * kTimes + (moment == Moment::HeldAndAwaited)));
        }
    });
}

TEST_F(SharedContextTest, AChildForkedAfterTheFileLostItsNameLocksItOnlyWhereProcIsThere) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void()> change;
        bool isNamed; ///< Whether the file keeps its name, so that a child opens it anew without /proc.
    } rows[] = {
        {"renamed", [] { fs::rename(kPath, ".QEL/moved"); }, false},
        {"removed", [] { fs::remove(kPath); }, false},
        // The copy holds the old value, which a child must not take for the context's.
        {"replaced by a copy",
         [] {
             fs::copy_file(kPath, ".QEL/copy");
             fs::rename(".QEL/copy", kPath);
         },
         false},
        // A writer waits at it for a reader, which a child must not be.
        {"replaced by a FIFO",
         [] {
             fs::rename(kPath, ".QEL/moved");
             ASSERT_EQ(mkfifo(kPath, 0600), 0);
         },
         false},
        {"left where it was, by a process that changed its working directory",
         [] {
             fs::create_directories("elsewhere/.QEL");
             fs::copy_file(kPath, "elsewhere/" + std::string(kPath));
             fs::current_path("elsewhere");
         },
         true},
    };
    for (const bool isProcThere : {true, false}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message()
                         << row.what << (isProcThere ? ", with /proc" : ", without /proc"));
            const fs::path folder = mHome + "/lost";
            // The row before has left a renamed file, a copy or a FIFO here, any of which would
            // spoil the next one.
            fs::remove_all(folder);
            fs::create_directories(folder / ".QEL");
            fs::current_path(folder);
            // Relative, so the file is opened by a name relative to the working directory.
            setenv("HOME", ".", 1);
            const Handle handle = Open();
            ASSERT_TRUE(handle);
            Set(handle, 1, 11);
            row.change();
            Set(handle, 1, 22);
            // Calling stat does not open the FIFO, so it does not count as a reader.
            struct stat named {};
            const bool isFifo = stat(kPath, &named) == 0 && S_ISFIFO(named.st_mode);
            std::optional<Child> writer;
            if (isFifo) {
                // Opening a FIFO for writing blocks until someone opens it for reading. This child
                // therefore ends as soon as any process does so, and the check below looks for an
                // ended child.
                writer.emplace([] { _exit(open(kPath, O_WRONLY | O_CLOEXEC) >= 0 ? 0 : 1); });
                // Until it waits in its open: a reader's open and close before would go unseen.
                std::this_thread::sleep_for(100ms);
            }

            const bool canLock = isProcThere || row.isNamed;
            const auto forkAndLock = [&] {
                Child child([&] {
                    alarm(20);
                    const Handle lock(SharedContext::Lock(handle.get()), SharedContext::Unlock);
                    ASSERT_EQ(lock != nullptr, canLock);
                    uint32 value = 0;
                    if (lock) {
                        EXPECT_TRUE(SharedContext::GetValue(handle.get(), 1, value));
                        EXPECT_EQ(value, 22u) << "The child opened another file";
                        SharedContext::SetValue(handle.get(), 1, 33);
                    }
                });
                EXPECT_EQ(child.Wait(), 0);
                // The child's copy reached the file, or nothing.
                EXPECT_EQ(Get(handle, 1), canLock ? 33u : 22u);
                if (fs::is_regular_file(kPath)) {
                    // What now has the name is a copy taken when the first value was set.
                    EXPECT_EQ(Peek(304 + 4), Words{11}) << "The child wrote into another file";
                }
            };
            if (isProcThere)
                forkAndLock();
            else if (!Testing::InChildWithoutProc(forkAndLock))
                GTEST_SKIP() << "No mount namespace to mask /proc in here";
            if (writer) {
                // With WNOHANG si_pid stays 0 as long as no child has ended, which means that the
                // writer is still stuck in its open.
                siginfo_t ending{};
                EXPECT_TRUE(waitid(P_ALL, 0, &ending, WEXITED | WNOHANG | WNOWAIT) == 0 && ending.si_pid == 0)
                    << "A child opened the FIFO that took the name";
            }
            // Leaves the folder before the next row removes it.
            fs::current_path(mHome);
            setenv("HOME", mHome.c_str(), 1);
        }
    }
}

/// Makes the next child that this process forks process 1 of a namespace of its own. Without the privilege
/// for that, in a user namespace of its own too.
bool StartProcessIdNamespace() {
    if (unshare(CLONE_NEWPID) == 0)
        return true;
    // Both ids are read before unshare: in a new user namespace they have no mapping yet and would
    // read as the overflow id.
    const std::string user = std::to_string(getuid());
    const std::string group = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)
        return false;
    // Without privilege the kernel accepts a gid_map only after setgroups has been denied, so this
    // comes first. Each temporary stream closes at the end of its statement, which writes its line
    // out. The two maps make id 0 inside stand for the user or group outside, for a range of one.
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << user << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << group << " 1";
    return true;
}

TEST_F(SharedContextTest, AGrandchildWithTheProcessIdOfTheHolderOpensTheContext) {
    // Differs from the 0 and 1 that Child exits with, so a lack of namespaces can be passed up
    // from the grandchild's side through holder and outer and end as a skip.
    constexpr int kUnsupported = 77;
    // In nested process-id namespaces, a child and the child that it forks are both process 1.
    Child outer([&] {
        if (!StartProcessIdNamespace())
            _exit(kUnsupported);
        Child holder([&] {
            const Handle handle = Open();
            if (!StartProcessIdNamespace())
                _exit(kUnsupported);
            std::optional<Child> grandchild;
            Locked(handle, [&](SharedContext*) {
                // Forked inside the action, so the lock is held at that moment, and it is let go
                // right after, when the action returns. Parent and child have the same id here, so
                // the id alone does not tell the grandchild that the holder is another process.
                grandchild.emplace([&] {
                    EXPECT_EQ(getpid(), 1);
                    EXPECT_TRUE(Set(Open(), 1, 11));
                    EXPECT_TRUE(Set(handle, 2, 22));
                });
            });
            // Shorter than the 20 seconds given to the holder, so a hung grandchild is reported
            // here before the holder itself is killed.
            const int status = grandchild->WaitAtMost(10s);
            if (WIFEXITED(status) && WEXITSTATUS(status) == kUnsupported)
                _exit(kUnsupported);
            EXPECT_EQ(status, 0) << "The grandchild failed or hung";
        });
        const int status = holder.WaitAtMost(20s);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    });
    const int status = outer.Wait();
    if (WIFEXITED(status) && WEXITSTATUS(status) == kUnsupported)
        GTEST_SKIP() << "No process-id namespaces here";
    EXPECT_EQ(status, 0);
}

TEST_F(SharedContextTest, HandlesFreedWhileTheLockIsHeldLeaveNoDescriptorBehind) {
    constexpr int kRounds = 100;
    const Handle handle = Open();
    std::vector<SharedContext*> others;
    for (int round = 0; round < kRounds; ++round)
        others.push_back(SharedContext::Open("n"));
    const int descriptors = Testing::CountOpenDescriptors();
    Locked(handle, [&](SharedContext*) {
        for (int round = 0; round < kRounds; ++round) {
            SharedContext::Destroy(others[round]);
            // A handle has one descriptor and must give it back at once, even while the lock is
            // held: from D at the start, round 0 leaves D - 1 and round 99 leaves D - 100.
            const int expected = descriptors - round - 1;
            ASSERT_EQ(Testing::CountOpenDescriptors(), expected) << "in round " << round;
            // A child forked meanwhile has as many, each of the context's opened anew.
            Child child([&] { _exit(Testing::CountOpenDescriptors() == expected ? 0 : 1); });
            ASSERT_EQ(child.Wait(), 0) << "in round " << round;
        }
    });
    EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors - kRounds);
}

TEST_F(SharedContextTest, AChildForkedWhileAnotherThreadLocksCanLockToo) {
    // Another context, so that the child waits for no one.
    const Handle handle = Open("m");
    // Declared after handle, so at the end of the test its destructor requests the stop and joins
    // the thread before handle closes.
    const std::jthread locker([&](const std::stop_token& stop) {
        for (uint32 key = 1; !stop.stop_requested(); ++key) {
            Set(handle, 1, 1);
            // Opening, growing and closing change what a fork has to open anew in the child.
            Set(Open("m"), key, key);
        }
    });
    for (int round = 0; round < 200; ++round) {
        Child child([] {
            alarm(10);
            Set(Open(), 2, 2);
        });
        ASSERT_EQ(child.Wait(), 0) << "in round " << round;
    }
}

TEST_F(SharedContextTest, TheOthersGoOnWhenAProcessIsKilledHoldingTheLock) {
    constexpr uint32 kWorkers = 4;
    constexpr uint32 kKeysEach = 100;
    const Handle handle = Open();
    Set(handle, kCounter, 0);

    const Channel go(Channel::Kind::Pipe);
    std::deque<Child> workers;
    for (uint32 worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&] {
            const Handle own = Open();
            for (uint32 n = 1; n <= kKeysEach; ++n) {
                // Each worker stops with 49 of its keys written. All four are then idle when the
                // victim takes the lock, and the copy of the file taken afterwards cannot change
                // through their earlier work.
                if (n == kKeysEach / 2) {
                    mReports.Send("!");
                    go.Receive(1);
                }
                // Worker 0 writes keys 1 to 100 and worker 3 keys 301 to 400, so the ranges do not
                // overlap and the final check can run from 1 to 400.
                Contribute(own, worker * kKeysEach + n);
            }
        });
    }
    mReports.Receive(kWorkers);
    const Child victim([&] {
        Locked(Open(), [&](SharedContext* context) {
            SharedContext::SetValue(context, 5000, 55);
            ReportAndStay();
        });
    });
    mReports.Receive(1);

    const std::string before = Testing::ReadFile(kPath);
    go.Send(std::string(kWorkers, '!'));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(Testing::ReadFile(kPath) == before) << "Someone got past the lock";
    EXPECT_EQ(Peek(kLockWord), Words{1});
    // The victim does not get to Unlock, so its end alone frees the lock. The workers have to go
    // on although the lock word was left at 1, and the value it had set under key 5000 stays.
    victim.Kill();

    for (Child& worker : workers)
        EXPECT_EQ(worker.Wait(), 0);
    EXPECT_EQ(Get(handle, kCounter), kWorkers * kKeysEach);
    EXPECT_EQ(Get(handle, 5000), 55u);
    for (uint32 key = 1; key <= kWorkers * kKeysEach; ++key)
        ASSERT_EQ(Get(handle, key), ~key);
}

TEST_F(SharedContextTest, TheLockEndsWithItsHolderAndNotWithAChildItForked) {
    const Handle handle = Open();
    Set(handle, 1, 11);
    Child holder([&] {
        Locked(Open(), [&](SharedContext* context) {
            SharedContext::SetValue(context, 1, 22);
            // A fork copies the descriptors, and a flock lasts until the last copy is closed or
            // one of them unlocks. If this child kept its copy, the lock would outlive the holder.
            const Child forked([&] {
                const pid_t self = getpid();
                // SIGKILL keeps the holder from running the destructor of forked, so the test
                // needs the id to look for this process and to end it itself.
                mReports.Send({reinterpret_cast<const char*>(&self), sizeof self});
                pause();
            });
            pause();
        });
    });
    pid_t forked = 0;
    mReports.Receive(sizeof forked).copy(reinterpret_cast<char*>(&forked), sizeof forked);
    ASSERT_GT(forked, 0);
    holder.Kill();

    auto value = std::async(std::launch::async, [&] { return Get(handle, 1); });
    EXPECT_EQ(value.wait_for(5s), std::future_status::ready) << "The lock stayed with the forked child";
    EXPECT_EQ(kill(forked, 0), 0) << "The forked child is gone";
    // Done before value.get, which might otherwise wait without end for a lock that had stayed
    // with this process.
    kill(forked, SIGKILL);
    EXPECT_EQ(value.get(), 22u);
}

TEST_F(SharedContextTest, AKillInTheMiddleOfAnyChangeLosesNoValue) {
    // Stays attached through all rounds. Without a living process on the list, the opening after a
    // kill would drop the values.
    const Handle handle = Open();
    Set(handle, kCounter, 0);
    uint32 count = 0;
    for (int round = 0; round < 40; ++round) {
        const Child victim([&] {
            mReports.Send("!");
            // Starts after the last key counted. If the kill fell between adding a key and raising
            // the count, this round writes the same key with the same value again, so keys and
            // count stay in step.
            for (uint32 key = count + 1;; ++key)
                Contribute(Open(), key);
        });
        mReports.Receive(1);
        // Rises from 0 to 1.95 ms, so that the kills fall at different points of opening, growing,
        // writing and closing.
        std::this_thread::sleep_for(round * 50us);
        victim.Kill();

        // An opener would discard a file that the kill had left unsound.
        count = Get(Open(), kCounter);
        ASSERT_NE(count, kAbsent);
    }
    for (uint32 key = 1; key <= count; ++key)
        ASSERT_EQ(Get(handle, key), ~key);
}

} // namespace
} // namespace Zorv
