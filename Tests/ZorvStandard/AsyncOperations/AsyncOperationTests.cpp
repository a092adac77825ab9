/*
 * Runs asynchronous select, read and write operations against a real socket pair and checks their
 * results, their cancellation and their cleanup. An operation reports its end through a shared
 * event, after which the caller reads the result and releases the operation. Most tests do these
 * steps through Finish, in that order. The reference count of the event also shows whether the
 * records of finished operations are gone.
 */
#include "ZorvStandard/SystemHooks/AsyncOperation.h"

#include "Support/Channel.h"
#include "Support/Files.h"
#include "Support/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <sys/resource.h>

namespace Zorv {
namespace {

using Testing::Channel;
using Testing::Eventually;
using Testing::kPatienceMs;

// A byte count is never negative, so a failure can't be confused with a read of 0 bytes at the end
// of the stream.
constexpr int kFailed = -1;

class AsyncOperations : public testing::Test {
protected:
    Socket Reader() const { return Socket(mChannel.reader.Get()); }
    Socket Writer() const { return Socket(mChannel.writer.Get()); }

    /// Waits for the operation, releases it and returns the bytes moved or kFailed.
    int Finish(AsyncOperation* op) {
        EXPECT_EQ(mDone->Wait(kPatienceMs), kWaitSignalled);
        // The odd start value shows whether GetResult writes the count: a failed operation must
        // turn 77 into 0.
        uint_size transferred = 77;
        const bool succeeded = AsyncOperation::GetResult(op, &transferred);
        EXPECT_TRUE(succeeded || transferred == 0);
        // The operation may not be used after this, so the result is fetched first.
        AsyncOperation::Release(op);
        return succeeded ? static_cast<int>(transferred) : kFailed;
    }

    /// A record holds a reference to its event.
    bool AreRecordsFreed() const {
        // Only the fixture's own pointer is left when the count is 1. The count is polled because
        // a record may be let go on another thread, slightly after the event was set.
        return Eventually([&] { return mDone.use_count() == 1; });
    }

    Channel mChannel{Channel::Kind::TcpSocket};
    // An auto-reset event: each successful wait uses up the signal, so one event serves a series
    // of operations and a surplus signal would show in the next wait.
    const std::shared_ptr<EventMultiWaitable> mDone = EventMultiWaitable::Create(false, false);
    char mBuffer[16] = {};
};

TEST_F(AsyncOperations, WaitReadAndWriteUntilThePeerCloses) {
    AsyncOperation* select = AsyncSelect(Reader(), mDone);
    EXPECT_EQ(mDone->Wait(30), kWaitTimedOut);
    // An unfinished operation gives no result, and a null count is accepted.
    EXPECT_FALSE(AsyncOperation::GetResult(select, nullptr));
    mChannel.Send("hello");
    // A select moves no bytes. It succeeds with 0 and leaves "hello" in the socket for the read
    // that follows.
    EXPECT_EQ(Finish(select), 0);
    EXPECT_EQ(Finish(AsyncRead(Reader(), mBuffer, 3, mDone)), 3);
    EXPECT_STREQ(mBuffer, "hel");
    EXPECT_EQ(Finish(AsyncWrite(Writer(), "!?", 2, mDone)), 2);
    // The first read took "hel", so "lo" is still queued ahead of the two bytes just written.
    EXPECT_EQ(mChannel.Receive(4), "lo!?");

    mChannel.writer.Reset();
    // The closed peer makes this a success with 0 bytes, not kFailed.
    EXPECT_EQ(Finish(AsyncRead(Reader(), mBuffer, sizeof mBuffer, mDone)), 0);
    EXPECT_TRUE(AreRecordsFreed());
}

TEST_F(AsyncOperations, FailuresSetTheEventAndRaiseNoSignal) {
    for (const Socket socket : {Socket(), Socket(999)}) {
        EXPECT_EQ(Finish(AsyncSelect(socket, mDone)), kFailed);
        EXPECT_EQ(Finish(AsyncRead(socket, mBuffer, 1, mDone)), kFailed);
    }
    mChannel = Channel(Channel::Kind::LocalSocket);
    mChannel.reader.Reset();
    // Writing to a closed peer raises SIGPIPE by default, which would end the whole test process
    // before the result could be compared.
    EXPECT_EQ(Finish(AsyncWrite(Writer(), "x", 1, mDone)), kFailed);
}

TEST_F(AsyncOperations, WaitOnADescriptorAbove1023) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // F_DUPFD_CLOEXEC picks the lowest free number from 1500 up, which lies beyond the 1024
    // descriptors of an fd_set. The soft limit has to be raised first or the call fails.
    const Platform::UniqueDescriptor high(fcntl(mChannel.reader.Get(), F_DUPFD_CLOEXEC, 1500));
    ASSERT_TRUE(high);
    AsyncOperation* select = AsyncSelect(Socket(high.Get()), mDone);
    mChannel.Send("x");
    EXPECT_EQ(Finish(select), 0);
}

TEST_F(AsyncOperations, CancelEndsEachKindOfBlockedCall) {
    mChannel = Channel(Channel::Kind::LocalSocket);
    // 8 MiB is meant to exceed what the socket buffers hold, so the write stays blocked with
    // nobody reading.
    const std::string tooMuch(8 << 20, 'x');
    const std::function<AsyncOperation*()> starts[] = {
        [&] { return AsyncSelect(Writer(), mDone); },
        [&] { return AsyncRead(Writer(), mBuffer, 1, mDone); },
        [&] { return AsyncWrite(Writer(), tooMuch.data(), static_cast<uint_size>(tooMuch.size()), mDone); },
    };
    for (const auto& start : starts) {
        AsyncOperation* op = start();
        EXPECT_EQ(mDone->Wait(30), kWaitTimedOut);
        AsyncOperation::Cancel(op);
        EXPECT_EQ(Finish(op), kFailed);
        // Checked once without polling: after a cancelled operation is released, its record must
        // already be gone.
        EXPECT_EQ(mDone.use_count(), 1);
    }
}

TEST_F(AsyncOperations, EveryOrderFreesTheRecordSignalsOnceAndLeavesNoThread) {
    // d: data arrives; w: wait for the event; c: cancel; t: cancel on two threads; r: release.
    const auto run = [&](std::string_view order) {
        SCOPED_TRACE(order);
        const Channel channel(Channel::Kind::LocalSocket);
        AsyncOperation* op = AsyncRead(Socket(channel.reader.Get()), mBuffer, 1, mDone);
        for (const char step : order) {
            // On 't' this thread cancels too, in the last branch below, while the rival does the
            // same. The jthread joins at the end of the step, so the next step never overlaps with
            // it.
            const std::jthread rival =
                step == 't' ? std::jthread(AsyncOperation::Cancel, op) : std::jthread();
            if (step == 'd')
                channel.Send("x");
            else if (step == 'w')
                ASSERT_EQ(mDone->Wait(kPatienceMs), kWaitSignalled);
            else if (step == 'r')
                AsyncOperation::Release(op);
            else
                AsyncOperation::Cancel(op);
        }
        ASSERT_TRUE(AreRecordsFreed());
        // Each order holds exactly one 'w', which used up the signal. A second signal would still
        // be pending here.
        ASSERT_EQ(mDone->Wait(0), kWaitTimedOut);
    };
    // A thread that is neither joined nor detached leaves its stack mapped.
    const auto countMappings = [] { return std::ranges::count(Testing::ReadFile("/proc/self/maps"), '\n'); };

    // A sanitizer starts a thread of its own along with the first other one.
    const std::jthread first([] {});
    const int threads = Testing::CountThreads();
    const long mappings = countMappings();
    // With ten orders per round this starts 1000 operations. One leaked stack for each would go
    // far beyond the 200 extra mappings allowed below.
    constexpr int kRounds = 100;
    // A failed ASSERT only leaves the lambda, so the loop has to look for failures itself.
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        for (const char* order : {"dwr", "drw", "rdw", "dwcr", "dcwr", "cwr", "cdcrw", "rcw", "twr", "dtrw"})
            run(order);
    }
    EXPECT_TRUE(Eventually([&] { return Testing::CountThreads() <= threads; }));
    EXPECT_LT(countMappings() - mappings, 2 * kRounds);
}

TEST_F(AsyncOperations, CancelKeepsAFinishedResult) {
    mChannel.Send("x");
    AsyncOperation* op = AsyncRead(Reader(), mBuffer, 1, mDone);
    // Polls the result instead of waiting for the event, so the signal is still there for Finish
    // after the late cancel.
    ASSERT_TRUE(Eventually([&] { return AsyncOperation::GetResult(op, nullptr); }));
    AsyncOperation::Cancel(op);
    EXPECT_EQ(Finish(op), 1);
}

TEST_F(AsyncOperations, StartGivesNullWhenThereIsNoThreadToBeHad) {
    pthread_attr_t usual;
    pthread_attr_t impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    // No address space can hold a stack of 2^60 bytes, so starting a thread with default
    // attributes fails. The usual attributes return before any check, so a failure can't leave
    // later threads without a stack.
    pthread_attr_setstacksize(&impossible, std::size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    AsyncOperation* op = AsyncSelect(Reader(), mDone);
    pthread_setattr_default_np(&usual);

    EXPECT_EQ(op, nullptr);
    EXPECT_EQ(mDone.use_count(), 1);
    // A null operation never sets the event, so a caller who waited without checking for null
    // would wait in vain.
    EXPECT_EQ(mDone->Wait(0), kWaitTimedOut);
}

} // namespace
} // namespace Zorv
