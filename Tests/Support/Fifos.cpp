#include "Support/Fifos.h"

#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvPlatform/Descriptor.h"
#include "ZorvPlatform/SigpipeGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv::Testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// How long a call may take on a FIFO before it counts as waiting for the other end.
constexpr milliseconds kFifoPatience(3'000);

/// A reader peer's exit code when the end came before any byte.
constexpr int kNothingCame = 6;

/// What a peer does in its own process, with async-signal-safe calls alone: its exit code.
int ServeFifo(const char* path, FifoPeer::End end, const std::string& bytes) {
    const Platform::UniqueDescriptor fifo(open(path, end == FifoPeer::End::Writer ? O_WRONLY : O_RDONLY));
    if (!fifo)
        return 2;
    if (end == FifoPeer::End::Writer)
        return Platform::WriteAll(fifo.Get(), bytes) ? 0 : 3;
    char buffer[4096];
    std::size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t count = read(fifo.Get(), buffer + got, sizeof buffer - got);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            return 4;
        got += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    if (got == 0)
        return kNothingCame;
    return got == bytes.size() && std::memcmp(buffer, bytes.data(), got) == 0 ? 0 : 5;
}

/// The child's wait status once it has ended; it is killed when it takes longer than `limit`.
int Reap(pid_t id, milliseconds limit) {
    int status = -1;
    if (Eventually([&] { return waitpid(id, &status, WNOHANG) == id; }, limit))
        return status;
    kill(id, SIGKILL);
    waitpid(id, &status, 0);
    return -1;
}

} // namespace

FifoPeer::FifoPeer(std::string path, End end, std::string bytes)
    : mPath(std::move(path)), mEnd(end), mBytes(std::move(bytes)) {
    if (mkfifo(mPath.c_str(), 0600) != 0)
        throw std::system_error(errno, std::generic_category(), mPath);
    std::fflush(nullptr);
    mId = fork();
    if (mId < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (mId == 0) {
        // A peer that nobody meets goes by itself.
        alarm(60);
        std::signal(SIGPIPE, SIG_DFL);
        _exit(ServeFifo(mPath.c_str(), mEnd, mBytes));
    }
    EXPECT_TRUE(Eventually([this] { return IsWaiting(); })) << "No peer waits at " << mPath;
}

FifoPeer::~FifoPeer() {
    if (mId > 0) {
        kill(mId, SIGKILL);
        waitpid(mId, nullptr, 0);
    }
}

bool FifoPeer::IsWaiting() const {
    if (mId <= 0)
        return false;
    const std::string folder = "/proc/" + std::to_string(mId) + "/";
    const std::string place = ReadFile(folder + "wchan");
    if (place == "wait_for_partner")
        return true;
    if (!place.empty() && place != "0")
        return false;
    // Where the kernel does not say where it sleeps, that it sleeps has to do.
    const std::string status = ReadFile(folder + "stat");
    const std::size_t end = status.rfind(')');
    return end != std::string::npos && end + 2 < status.size() && status[end + 2] == 'S';
}

bool FifoPeer::Meet() {
    if (mId <= 0)
        return false;
    bool through = false;
    if (mEnd == End::Writer) {
        const Platform::UniqueDescriptor reader(open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        std::string got;
        for (const auto end = Clock::now() + milliseconds(kPatienceMs); reader && Clock::now() < end;) {
            pollfd entry{reader.Get(), POLLIN, 0};
            poll(&entry, 1, 100);
            char buffer[4096];
            const ssize_t count = read(reader.Get(), buffer, sizeof buffer);
            // The writer counts from the start of its open, so the end comes only once it has closed.
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
                break;
            got.append(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
        }
        through = got == mBytes;
    } else {
        const Platform::SigpipeGuard noSignal;
        const Platform::UniqueDescriptor writer(open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        through = writer && Platform::WriteAll(writer.Get(), mBytes);
    }
    const int status = Reap(std::exchange(mId, -1), milliseconds(kPatienceMs));
    return through && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool FifoPeer::EndedUntouched() {
    if (mId <= 0)
        return false;
    const int status = Reap(std::exchange(mId, -1), milliseconds(kPatienceMs));
    if (mEnd == End::Writer)
        return status != -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == kNothingCame;
}

FifoWatchdog::FifoWatchdog(const std::string& path, const std::string& bytes, milliseconds patience)
    : mThread([this, path, bytes, patience] {
          const auto end = Clock::now() + patience;
          while (!mStopped && Clock::now() < end)
              std::this_thread::sleep_for(milliseconds(1));
          if (mStopped)
              return;
          const Platform::UniqueDescriptor reader(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
          if (const Platform::UniqueDescriptor writer{
                  open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)}) {
              EXPECT_TRUE(Platform::WriteAll(writer.Get(), bytes));
          }
          while (!mStopped)
              std::this_thread::sleep_for(milliseconds(1));
      }) {}

FifoWatchdog::~FifoWatchdog() {
    mStopped = true;
    mThread.join();
}

void ExpectFifosAndDevicesRefused(std::span<const PathCall> calls) {
    // All peers first, while this process has no thread of its own to fork beside.
    std::vector<std::unique_ptr<FifoPeer>> peers;
    for (const PathCall& call : calls) {
        for (const FifoPeer::End end : {FifoPeer::End::Reader, FifoPeer::End::Writer}) {
            const char* role = end == FifoPeer::End::Reader ? "-reader" : "-writer";
            peers.push_back(std::make_unique<FifoPeer>(std::string("fifo-") + call.name + role, end));
        }
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
        const PathCall& call = calls[i / 2];
        const char* path = peers[i]->Path();
        bool served = true;
        long taken = 0;
        {
            const FifoWatchdog watchdog(path, "late\n", kFifoPatience);
            taken = MillisecondsTaken([&] { served = call.call(path); });
        }
        EXPECT_FALSE(served) << path;
        EXPECT_LT(taken, kFifoPatience.count()) << path;
    }
    // A peer that was let go leaves its open within a moment.
    std::this_thread::sleep_for(milliseconds(100));
    for (const auto& peer : peers)
        EXPECT_TRUE(peer->IsWaiting()) << peer->Path();
    for (const auto& peer : peers)
        EXPECT_TRUE(peer->Meet()) << peer->Path();

    for (const char* device : {"/dev/zero", "/dev/null"}) {
        for (const PathCall& call : calls)
            EXPECT_FALSE(call.call(device)) << call.name << " on " << device;
    }
}

void ExpectNoWaitWhileAFifoSwapsIn(const PathCall& call, const std::string& path, const std::string& content,
                                   int maxCalls) {
    const std::string other = path + "~";
    // Half of the time with a peer of each kind waiting at the FIFO, which no call may let go.
    for (const FifoPeer::End end : {FifoPeer::End::Reader, FifoPeer::End::Writer}) {
        std::filesystem::remove(path);
        std::filesystem::remove(other);
        WriteFile(path, content);
        FifoPeer peer(other, end);

        std::atomic<bool> stopped = false, released = false;
        std::atomic<Clock::rep> callStart = 0; ///< 0 between calls.
        std::vector<Platform::UniqueDescriptor> kept;
        std::thread swapper([&] {
            while (!stopped && !released) {
                renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
                const Clock::rep start = callStart;
                if (start == 0 || Clock::now() - Clock::time_point(Clock::duration(start)) < kFifoPatience)
                    continue;
                // The call waits on the FIFO. A writer that it can meet, and that closes at once, ends a
                // read; a reader that stays takes a write.
                released = true;
                for (const std::string& name : {path, other}) {
                    kept.emplace_back(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                    const Platform::UniqueDescriptor writer(
                        open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
                }
            }
        });
        int calls = 0;
        int served = 0;
        // Refusals are quick: on a busy machine, all the calls could come while the swapper waits for a turn
        // with the FIFO in place. So the calls go on until one served, for as long as the time allows.
        for (const auto end = Clock::now() + milliseconds(500);
             (calls < maxCalls / 2 || served == 0) && Clock::now() < end && !released; ++calls) {
            callStart = Clock::now().time_since_epoch().count();
            served += call.call(path.c_str());
            callStart = 0;
        }
        stopped = true;
        swapper.join();
        EXPECT_FALSE(released) << call.name << " waited on the FIFO at call " << calls;
        EXPECT_GT(served, 0) << call.name << " never served the file in " << calls << " calls";
        struct stat status {};
        if (lstat(other.c_str(), &status) == 0 && !S_ISFIFO(status.st_mode))
            renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        // A peer that was let go leaves its open within a moment, and a reader then meets the end at once.
        std::this_thread::sleep_for(milliseconds(100));
        if (peer.IsWaiting())
            EXPECT_TRUE(peer.Meet()) << call.name;
        else
            EXPECT_TRUE(peer.EndedUntouched()) << call.name << " wrote to the FIFO, in " << calls << " calls";
    }
}

} // namespace Zorv::Testing
