#include "ZorvConcurrency/IOWatcher.h"

#include "Support/Channel.h"
#include "Support/Files.h"
#include "Support/Processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <future>
#include <thread>

#include <sys/resource.h>

namespace Zorv {
namespace {

using namespace std::chrono_literals;
using Testing::Channel;
using Testing::Eventually;

/// A registration that counts its callbacks and runs an action in each.
class Probe {
public:
    using Action = std::function<void(Probe&)>;

    Probe(const Platform::UniqueDescriptor& descriptor, int kind, int lowWater = 0, Action action = {})
        : mDescriptor(descriptor.Get()), mAction(std::move(action)) {
        mRegistration = IOWatcher::Register(mDescriptor, kind, lowWater, OnReady, this);
        EXPECT_NE(mRegistration, nullptr);
    }
    ~Probe() {
        Unregister();
        IOWatcher::Barrier();
    }

    void Rearm() { IOWatcher::Rearm(mRegistration); }
    void Unregister() {
        if (!mIsUnregistered.exchange(true))
            IOWatcher::Unregister(mRegistration);
    }
    bool Reaches(int count) const {
        return Eventually([&] { return calls >= count; });
    }

    std::atomic<int> calls = 0; ///< Of those that have begun.
    std::atomic<int> available = -1;

private:
    static void OnReady(int descriptor, int available, void* context) {
        Probe& probe = *static_cast<Probe*>(context);
        EXPECT_EQ(descriptor, probe.mDescriptor);
        EXPECT_TRUE(Eventually([&] { return probe.mRegistration != nullptr; }));
        probe.available = available;
        ++probe.calls;
        if (probe.mAction)
            probe.mAction(probe);
    }

    const int mDescriptor;
    const Action mAction;
    std::atomic<IOWatcher::Registration*> mRegistration = nullptr;
    std::atomic<bool> mIsUnregistered = false;
};

/// Gives a wrong callback time to come, and checks that the watcher sleeps meanwhile.
void ExpectIdle() {
    const std::clock_t start = std::clock();
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(std::clock() - start, CLOCKS_PER_SEC / 40);
}

/// Writes until nothing more fits and returns how much that was.
std::size_t Fill(const Channel& channel) {
    fcntl(channel.writer.Get(), F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    std::size_t total = 0;
    for (ssize_t written; (written = write(channel.writer.Get(), block.data(), block.size())) > 0;)
        total += written;
    return total;
}

class IOWatcherOn : public testing::TestWithParam<Channel::Kind> {
protected:
    Channel mChannel{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(PipesAndSockets, IOWatcherOn,
                         testing::Values(Channel::Kind::Pipe, Channel::Kind::LocalSocket,
                                         Channel::Kind::TcpSocket));

TEST_P(IOWatcherOn, ReadFiresOnceForEachArming) {
    Probe probe(mChannel.reader, 7);
    mChannel.Send("abc");
    ASSERT_TRUE(probe.Reaches(1));
    EXPECT_EQ(probe.available, 3);
    mChannel.Send("de");
    ExpectIdle();
    EXPECT_EQ(probe.calls, 1);

    mChannel.Receive(4);
    probe.Rearm();
    ASSERT_TRUE(probe.Reaches(2));
    EXPECT_EQ(probe.available, 1);
}

TEST_P(IOWatcherOn, ReadSleepsBelowTheMarkUntilItIsReachedOrTheStreamEnds) {
    mChannel.Send("1234");
    Probe probe(mChannel.reader, IOWatcher::kRead, 10);
    mChannel.Send("56789");
    ExpectIdle();
    EXPECT_EQ(probe.calls, 0);
    mChannel.Send("0");
    ASSERT_TRUE(probe.Reaches(1));
    EXPECT_EQ(probe.available, 10);

    mChannel.Receive(8);
    probe.Rearm();
    ExpectIdle();
    EXPECT_EQ(probe.calls, 1);
    mChannel.writer.Reset();
    ASSERT_TRUE(probe.Reaches(2));
    EXPECT_EQ(probe.available, 2);
}

TEST_P(IOWatcherOn, WriteSleepsUntilThereIsRoomForTheMark) {
    const int bufferSize = 32768;
    setsockopt(mChannel.writer.Get(), SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    Probe anyRoom(mChannel.writer, IOWatcher::kWrite);
    ASSERT_TRUE(anyRoom.Reaches(1));
    const int capacity = anyRoom.available;
    EXPECT_EQ(capacity, 2 * bufferSize);

    // A TCP peer takes bytes off the writer without reading them, so it needs more than the others.
    const bool isTcp = GetParam() == Channel::Kind::TcpSocket;
    const std::size_t queued = isTcp ? Fill(mChannel) : (mChannel.Send("x"), 1);
    Probe allRoom(mChannel.writer, IOWatcher::kWrite, capacity);
    ExpectIdle();
    EXPECT_EQ(allRoom.calls, 0);
    mChannel.Receive(queued);
    ASSERT_TRUE(allRoom.Reaches(1));
    EXPECT_EQ(allRoom.available, capacity);
}

TEST_P(IOWatcherOn, WriteFiresWhenTheReaderIsGone) {
    Fill(mChannel);
    Probe probe(mChannel.writer, IOWatcher::kWrite, INT_MAX);
    mChannel.reader.Reset();
    EXPECT_TRUE(probe.Reaches(1));
}

TEST(IOWatcher, OneDescriptorServesReadAndWriteWithoutStarvingEither) {
    const Channel channel(Channel::Kind::LocalSocket);
    Probe writes(channel.reader, IOWatcher::kWrite, 0, &Probe::Rearm);
    Probe reads(channel.reader, IOWatcher::kRead);
    ASSERT_TRUE(writes.Reaches(100));
    EXPECT_EQ(reads.calls, 0);
    channel.Send("ab");
    ASSERT_TRUE(reads.Reaches(1));
    EXPECT_TRUE(writes.Reaches(writes.calls + 100));

    channel.Receive(2);
    reads.Rearm();
    writes.Unregister();
    channel.Send("c");
    ASSERT_TRUE(reads.Reaches(2));
    EXPECT_EQ(reads.available, 1);
}

TEST(IOWatcher, AFileIsReadyAtOnceAndAClosedDescriptorNever) {
    Testing::WriteFile("file", "12345");
    const Platform::UniqueDescriptor file(open("file", O_RDONLY));
    Probe closed(Platform::UniqueDescriptor(), IOWatcher::kRead);
    Probe probe(file, IOWatcher::kRead);
    ASSERT_TRUE(probe.Reaches(1));
    EXPECT_EQ(probe.available, 5);
    EXPECT_EQ(closed.calls, 0);
}

TEST(IOWatcher, RunsFromTheFirstRegistrationToTheLast) {
    const Channel channel(Channel::Kind::Pipe);
    const int descriptors = Testing::CountOpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        Probe first(channel.writer, IOWatcher::kWrite);
        const int threads = Testing::CountThreads();
        Probe last(channel.writer, IOWatcher::kWrite);
        ASSERT_TRUE(first.Reaches(1) && last.Reaches(1));
        first.Unregister();
        last.Rearm();
        ASSERT_TRUE(last.Reaches(2));
        last.Unregister();
        EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors);
        EXPECT_TRUE(Eventually([&] { return Testing::CountThreads() < threads; }));
    }
}

TEST(IOWatcher, StopSilencesRegistrationsUntilTheyAreRearmedAfterAStart) {
    const Channel channel(Channel::Kind::Pipe);
    Probe probe(channel.reader, IOWatcher::kRead);
    IOWatcher::Stop();
    channel.Send("x");
    probe.Rearm();
    EXPECT_TRUE(IOWatcher::Start() && IOWatcher::Start());
    ExpectIdle();
    EXPECT_EQ(probe.calls, 0);
    probe.Rearm();
    EXPECT_TRUE(probe.Reaches(1));
}

TEST(IOWatcher, RegisterGivesNullWhenTheQueueCannotBeMade) {
    rlimit usual{};
    getrlimit(RLIMIT_NOFILE, &usual);
    const rlimit none{0, usual.rlim_max};
    setrlimit(RLIMIT_NOFILE, &none);
    const auto* registration = IOWatcher::Register(
        STDIN_FILENO, IOWatcher::kRead, 0, [](int, int, void*) {}, nullptr);
    setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_EQ(registration, nullptr);
}

TEST(IOWatcher, BarrierOutlastsTheRunningCallbackAndNoneFollowsUnregister) {
    const Channel channel(Channel::Kind::Pipe);
    std::promise<void> proceed;
    const Probe keepsItRunning(channel.reader, IOWatcher::kRead);
    Probe slow(channel.writer, IOWatcher::kWrite, 0, [&](Probe& self) {
        proceed.get_future().wait();
        self.Rearm();
    });
    ASSERT_TRUE(slow.Reaches(1));
    Probe neverServed(channel.writer, IOWatcher::kWrite);
    neverServed.Unregister();
    slow.Unregister();

    const std::future<void> barrier = std::async(std::launch::async, IOWatcher::Barrier);
    EXPECT_EQ(barrier.wait_for(100ms), std::future_status::timeout);
    proceed.set_value();
    barrier.wait();
    ExpectIdle();
    EXPECT_EQ(slow.calls, 1);
    EXPECT_EQ(neverServed.calls, 0);
}

TEST(IOWatcher, ACallbackMayPassTheBarrierStopTheWatcherAndStartItAgain) {
    const Channel channel(Channel::Kind::Pipe);
    const int descriptors = Testing::CountOpenDescriptors();
    std::optional<Probe> successor;
    std::promise<void> finished;
    const Probe probe(channel.writer, IOWatcher::kWrite, 0, [&](Probe& self) {
        IOWatcher::Barrier();
        self.Unregister();
        successor.emplace(channel.writer, IOWatcher::kWrite);
        successor.emplace(channel.writer, IOWatcher::kWrite, 0, &Probe::Unregister);
        ExpectIdle();
        EXPECT_EQ(successor->calls, 0) << "Two callbacks ran at once";
        finished.set_value();
    });
    finished.get_future().wait();
    EXPECT_TRUE(successor->Reaches(1));
    EXPECT_TRUE(Eventually([&] { return Testing::CountOpenDescriptors() == descriptors; }));
}

TEST(IOWatcher, ThreadsMayRegisterAndUnregisterTogether) {
    const Channel channel(Channel::Kind::LocalSocket);
    std::vector<std::jthread> threads;
    for (int n = 0; n < 4; ++n) {
        threads.emplace_back([&] {
            for (int round = 0; round < 100; ++round) {
                const Probe probe(channel.writer, IOWatcher::kWrite, 0, &Probe::Rearm);
                ASSERT_TRUE(probe.Reaches(round % 3));
            }
        });
    }
}

} // namespace
} // namespace Zorv
