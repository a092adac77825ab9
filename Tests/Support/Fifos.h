#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <thread>

#include <sys/types.h>

namespace Zorv::Testing {

/// A forked process at one end of a new FIFO, waiting in its open for the other end. Once it has one, a
/// writer sends `bytes` and a reader takes what comes until the end, which must be just `bytes`.
class FifoPeer {
public:
    enum class End { Reader, Writer };

    FifoPeer(std::string path, End end, std::string bytes = "sent through the FIFO\n");
    ~FifoPeer();
    FifoPeer(const FifoPeer&) = delete;
    FifoPeer& operator=(const FifoPeer&) = delete;

    const char* Path() const { return mPath.c_str(); }
    /// Whether it is still in its open, waiting.
    bool IsWaiting() const;
    /// Takes the other end. True when the bytes went through whole and the peer ended well.
    bool Meet();
    /// For a peer that something else let go: true when it has ended and no byte came to a reader. What a
    /// writer sent, whoever let it go has to show that it did not read.
    bool EndedUntouched();

private:
    std::string mPath;
    End mEnd;
    std::string mBytes;
    pid_t mId = -1;
};

/// Once `patience` has passed, gives the FIFO both a reader and a writer that sends `bytes`, so that a call
/// which waits in its open for the other end ends, late, instead of hanging the test.
class FifoWatchdog {
public:
    FifoWatchdog(const std::string& path, const std::string& bytes, std::chrono::milliseconds patience);
    ~FifoWatchdog();

private:
    std::atomic<bool> mStopped = false;
    std::thread mThread;
};

/// A call that takes a path; true when it served it: opened, read or wrote it.
struct PathCall {
    const char* name;
    std::function<bool(const char* path)> call;
};

/// Each call must refuse at once a FIFO with a reader and one with a writer waiting at its other end, and
/// leave that peer waiting, so that it still gets its bytes through when the test takes the other end.
/// It must refuse /dev/zero and /dev/null too.
void ExpectFifosAndDevicesRefused(std::span<const PathCall> calls);

/// Makes a FIFO and a regular file holding `content` swap places between `path` and a second name, over
/// and over, while the call runs on `path` up to `maxCalls` times or for a second. It may refuse the FIFO,
/// and its open may let a peer that waits at the FIFO's other end go (a reader for half of the calls, then a
/// writer), but it must never wait on it nor write a byte to that reader, and it must serve the file now and
/// then. The call itself checks that what it read, if anything, is `content`.
void ExpectNoWaitWhileAFifoSwapsIn(const PathCall& call, const std::string& path, const std::string& content,
                                   int maxCalls = 20'000);

} // namespace Zorv::Testing
