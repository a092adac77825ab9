#include "ForkedChildren.h"
#include "RecordedLog.h"
#include "Support/Allocations.h"
#include "Support/Processes.h"
#include "Support/Sanitizers.h"
#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/Batching/Random.h"
#include "mivo/Json.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>

#include <csignal>
#include <optional>

// The cluster's own rules, over a transport that each test scripts. DeliveryTests.cpp has the real one.

namespace mivo::detail {
namespace {

using namespace std::chrono_literals;
using namespace Zorv::Testing;
using namespace testing;

/// Longer than a test may run: a wait of this length has to be cut short.
constexpr std::uint32_t kNeverMs = 1'000'000;
constexpr const char* kInterrupted = "W send_run thread was interrupted: interrupt";

/// Read the records only once the sender thread has finished.
struct Transport : HTTPSenderFactory {
    struct Connection : HTTPSender {
        explicit Connection(Transport& owner) : transport(owner) {}
        bool init() override { return transport.onInit(); }
        void setSSLCerts(const std::vector<X509*>&) override {}
        void setRequest(const HttpRequest& request) override {
            transport.onRequest();
            transport.bodies.emplace_back(request.postData, request.postSize);
        }
        bool send() override {
            transport.attempts.push_back(Clock::now());
            return transport.onSend();
        }

        Transport& transport;
    };

    HTTPSender* create() override {
        ++created;
        return onCreate() ? new Connection(*this) : nullptr;
    }

    std::function<bool()> onCreate = [] { return true; };
    std::function<bool()> onInit = [] { return true; };
    std::function<void()> onRequest = [] {};
    std::function<bool()> onSend = [] { return true; };

    std::atomic<int> created = 0;
    std::vector<std::string> bodies;
    std::vector<Clock::time_point> attempts;
};

/// Gives one outcome for each call: '+' true, '-' false, '!' an exception. After those, true.
std::function<bool()> Outcomes(std::string outcomes) {
    return [outcomes, next = std::size_t{0}]() mutable {
        const char outcome = next < outcomes.size() ? outcomes[next++] : '+';
        if (outcome == '!')
            throw std::runtime_error("broken");
        return outcome == '+';
    };
}

class MivoClusterTest : public Test {
protected:
    MivoClusterTest() {
        mConfig.hostname = "h";
        mConfig.application = "a";
        mConfig.queueWaitMs = mConfig.flushIntervalMs = kNeverMs;
        mConfig.sendRetryMinMs = mConfig.sendRetryMaxMs = kNeverMs;
        mConfig.senderRetryMinMs = mConfig.senderRetryMaxMs = kNeverMs;
    }

    void Create() { mCluster.emplace(mConfig, TolvikBatchStrategy(), TolvikSenderStrategy({}, mTransport)); }

    void Start() {
        Create();
        ASSERT_TRUE(mCluster->Connect());
    }

    void Collect(int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(mCluster->Collect(mEvent));
    }

    /// The text of a batch of `count` times the event.
    std::string Batch(int count) const {
        std::string json;
        for (int i = 0; i < count; ++i)
            json += (i == 0 ? '[' : ',') + translate_event(mEvent, "h", "a");
        return json + ']';
    }

    /// Batches queued, sent and dropped, then events collected, sent and dropped.
    std::vector<std::uint32_t> Counters() const {
        return {mCluster->getBatchesQueued(),   mCluster->getBatchesSent(), mCluster->getBatchesDropped(),
                mCluster->getEventsCollected(), mCluster->getEventsSent(),  mCluster->getEventsDropped()};
    }

    RecordedLog mLog;
    AsyncClusterConfig mConfig;
    MivoEvent mEvent{"t"};
    boost::shared_ptr<Transport> mTransport = boost::make_shared<Transport>();
    std::optional<TolvikCluster> mCluster;
};

TEST_F(MivoClusterTest, BatchesByCountBetweenConnectAndShutdown) {
    Create();
    EXPECT_FALSE(mCluster->Collect(mEvent));
    ASSERT_TRUE(mCluster->Connect());
    Collect(299);
    EXPECT_EQ(mCluster->getBatchesQueued(), 0);
    Collect(1);
    ASSERT_TRUE(Eventually([&] { return mCluster->getBatchesSent() == 1; }));
    Collect(302);
    mCluster->Shutdown(ULLONG_MAX);

    EXPECT_FALSE(mCluster->IsActive());
    EXPECT_FALSE(mCluster->Collect(mEvent));
    EXPECT_THAT(mTransport->bodies, ElementsAre(Batch(300), Batch(300), Batch(2)));
    EXPECT_THAT(Counters(), ElementsAre(3, 3, 0, 602, 602, 0));
    EXPECT_EQ(mTransport->created, 1);
    EXPECT_THAT(mLog.Take(), IsEmpty());
}

TEST_F(MivoClusterTest, BatchesBySizeAndDiscardsWhatFitsNowhere) {
    const auto collect = [&](std::size_t textLength) {
        mEvent.set("k", "");
        mEvent.set("k", std::string(textLength - translate_event(mEvent, "h", "a").size(), 'x'));
        return mCluster->Collect(mEvent);
    };
    Start();
    EXPECT_FALSE(collect(1'048'575));
    EXPECT_TRUE(collect(1'048'574));
    EXPECT_TRUE(collect(1000));
    EXPECT_TRUE(collect(1'047'574));
    EXPECT_TRUE(collect(1000));
    EXPECT_TRUE(collect(1'047'575));
    EXPECT_FALSE(collect(1'048'575));
    EXPECT_EQ(mCluster->getBatchesQueued(), 4);
    mCluster->Shutdown(kNeverMs);

    std::vector<std::size_t> sizes;
    for (const std::string& body : mTransport->bodies)
        sizes.push_back(body.size());
    EXPECT_THAT(sizes, ElementsAre(1'048'576, 1'048'577, 1002, 1'047'577));
    EXPECT_THAT(Counters(), ElementsAre(4, 4, 0, 5, 5, 0));
    EXPECT_EQ(mLog.Take(), std::vector<std::string>(2, "W Collect: Discarding event, exceeds capacity: t"));
}

TEST(MivoBatch, ACopyStartsEmpty) {
    TolvikBatchStrategy batch;
    batch.append("{}");
    EXPECT_EQ(TolvikBatchStrategy(batch).packBatch().json, "[]");
    EXPECT_EQ(batch.packBatch().json, "[{}]");
}

TEST_F(MivoClusterTest, UpdateFlushesOnlyAfterTheInterval) {
    constexpr auto kInterval = 50ms;
    mConfig.flushIntervalMs = kInterval.count();
    const auto expectFlushAfterInterval = [&](const std::function<void()>& startInterval) {
        const auto start = Clock::now();
        startInterval();
        const std::uint32_t before = mCluster->getBatchesQueued();
        Collect(1);
        EXPECT_TRUE(Eventually([&] { return mCluster->Update(), mCluster->getBatchesQueued() > before; }));
        EXPECT_GT(Clock::now() - start, kInterval);
    };

    expectFlushAfterInterval([&] { Start(); });
    std::this_thread::sleep_for(kInterval * 1.1);
    expectFlushAfterInterval([&] { mCluster->Update(); });
    std::this_thread::sleep_for(kInterval * 1.1);
    expectFlushAfterInterval([&] { Collect(300); });
    mCluster->Shutdown(kNeverMs);
    EXPECT_THAT(mTransport->bodies, ElementsAre(Batch(1), Batch(1), Batch(300), Batch(1)));
}

TEST_F(MivoClusterTest, AFullQueueLosesTheNewestBatch) {
    std::atomic<bool> released = false;
    mTransport->onInit = [&] { return Eventually([&] { return released.load(); }); };
    mConfig.maxQueuedBatches = 3;
    Start();
    for (int events = 1; events <= 5; ++events) {
        Collect(events);
        mCluster->pushBatch();
    }
    released = true;
    mCluster->Shutdown(kNeverMs);

    EXPECT_THAT(mTransport->bodies, ElementsAre(Batch(1), Batch(2), Batch(3)));
    EXPECT_THAT(Counters(), ElementsAre(5, 3, 0, 15, 6, 0));
    EXPECT_THAT(mLog.Take(), IsEmpty());
}

TEST_F(MivoClusterTest, RetriesWithDoublingPausesAndThenGivesUpBatchAndSender) {
    mConfig.maxEventsPerBatch = 2;
    mConfig.sendAttempts = 3;
    mConfig.sendRetryMinMs = mConfig.sendRetryMaxMs = 20;
    mTransport->onSend = Outcomes("-!+"
                                  "---"
                                  "+");
    Start();
    Collect(6);
    ASSERT_TRUE(Eventually([&] { return mCluster->getBatchesSent() == 2; }));
    mCluster->Shutdown(kNeverMs);

    EXPECT_THAT(Counters(), ElementsAre(3, 2, 5, 6, 4, 10));
    EXPECT_EQ(mTransport->created, 2);
    EXPECT_THAT(mLog.Take(), ElementsAre("W Exception during ForegroundBatchingCluster::send: broken"));
    const std::chrono::milliseconds pauses[] = {20ms, 40ms, 0ms, 20ms, 40ms, 80ms};
    ASSERT_EQ(mTransport->attempts.size(), std::size(pauses) + 1);
    for (std::size_t i = 0; i < std::size(pauses); ++i)
        EXPECT_GE(mTransport->attempts[i + 1] - mTransport->attempts[i], pauses[i]) << i;
}

TEST_F(MivoClusterTest, WithoutAttemptsBatchesVanishUncounted) {
    mConfig.maxEventsPerBatch = 1;
    mConfig.sendAttempts = 0;
    Start();
    Collect(2);
    EXPECT_TRUE(Eventually([&] { return mTransport->created == 3; }));
    mCluster->Shutdown(kNeverMs);
    EXPECT_THAT(Counters(), ElementsAre(2, 0, 0, 2, 0, 0));
}

TEST_F(MivoClusterTest, KeepsTryingToCreateASenderAndThenKeepsItWhileIdle) {
    mConfig.senderRetryMinMs = mConfig.senderRetryMaxMs = 10;
    mConfig.queueWaitMs = 1;
    mTransport->onCreate = Outcomes("!-");
    mTransport->onInit = Outcomes("-");
    const auto start = Clock::now();
    Start();
    ASSERT_TRUE(Eventually([&] { return mTransport->created == 4; }));
    EXPECT_GE(Clock::now() - start, 30ms);
    std::this_thread::sleep_for(10ms);
    Collect(1);
    mCluster->Shutdown(kNeverMs);

    EXPECT_EQ(mTransport->created, 4);
    EXPECT_THAT(mTransport->bodies, ElementsAre(Batch(1)));
    const std::string warning = "W Couldn't initialize Sender";
    EXPECT_THAT(mLog.Take(),
                ElementsAre("E Exception during sender creation: broken", warning, warning, warning));
}

TEST_F(MivoClusterTest, AnExceptionEndsTheSenderAndThenShutdownDoesNotKill) {
    mTransport->onRequest = Outcomes("!");
    Start();
    Collect(1);
    mCluster->pushBatch();
    ASSERT_TRUE(Eventually([&] { return !mCluster->IsActive(); }));
    mCluster->Shutdown(kNeverMs);
    mCluster->Kill();
    EXPECT_THAT(mLog.Take(), ElementsAre("E Exception during ForegroundBatchingCluster::send_run: broken"));
}

TEST_F(MivoClusterTest, ShutdownRetriesAtOnceButOnlyOnceAndKeepsItsBound) {
    mTransport->onSend = Outcomes("-+-");
    mConfig.maxEventsPerBatch = 1;
    Start();
    Collect(2);
    ASSERT_TRUE(Eventually([&] { return mCluster->getBatchesDropped() == 1; }));
    EXPECT_THAT(MillisecondsTaken([&] { mCluster->Shutdown(1500); }), AllOf(Ge(1500), Lt(10'000)));
    EXPECT_THAT(Counters(), ElementsAre(2, 1, 2, 2, 1, 2));
    mCluster.reset();
    EXPECT_THAT(mLog.Take(), ElementsAre(kInterrupted));
}

TEST_F(MivoClusterTest, ShutdownEndsASenderThatCannotBeCreated) {
    mTransport->onInit = [] { return false; };
    Start();
    Collect(1);
    ASSERT_TRUE(Eventually([&] { return mLog.Count() == 1; }));
    mCluster->Shutdown(kNeverMs);
    // There is a second attempt only when the sender had already begun its pause.
    EXPECT_THAT(mLog.Take(), AllOf(SizeIs(AnyOf(1, 2)), Each("W Couldn't initialize Sender")));
}

TEST_F(MivoClusterTest, KillWakesTheSenderWhereverItWaits) {
    for (const std::string place : {"queue", "retry", "creation"}) {
        SCOPED_TRACE(place);
        mTransport = boost::make_shared<Transport>();
        mTransport->onInit = Outcomes(place == "creation" ? "-" : "+");
        mTransport->onSend = Outcomes(place == "retry" ? "-" : "+");
        Start();
        Collect(1);
        mCluster->pushBatch();
        ASSERT_TRUE(Eventually([&] {
            return mCluster->getBatchesSent() + mCluster->getBatchesDropped() + mLog.Take().size() == 1;
        }));

        mCluster->Kill();
        EXPECT_FALSE(mCluster->Collect(mEvent));
        ASSERT_TRUE(Eventually([&] { return mLog.Count() == 1; }));
        mCluster->Kill();
        EXPECT_FALSE(mCluster->Connect());
        mCluster.reset();
        EXPECT_THAT(mLog.Take(),
                    ElementsAre(kInterrupted,
                                "E Exception during ForegroundBatchingCluster::Kill: Invalid argument",
                                "W Connect: sending thread already instantiated"));
        EXPECT_THAT(mTransport->attempts, SizeIs(place == "creation" ? 0 : 1));
    }
}

TEST_F(MivoClusterTest, AForkedChildHasNoSenderAndLeavesAloneWhatItsParentsSenderHolds) {
    constexpr int kForks = 40;
    // The sender waits for a batch, waits in a pause, or locks and unlocks the cluster in a pause of 0 ms
    // after each failed attempt.
    for (const std::string place : {"queue", "pause", "retries"}) {
        SCOPED_TRACE(place);
        std::atomic<bool> failing = place != "queue";
        mTransport = boost::make_shared<Transport>();
        mTransport->onSend = [&] { return !failing; };
        mConfig.sendRetryMinMs = mConfig.sendRetryMaxMs = place == "retries" ? 0 : kNeverMs;
        mConfig.sendAttempts = place == "retries" ? 1'000'000'000 : 2;
        Start();
        Collect(1);
        if (place != "queue")
            mCluster->pushBatch();
        ASSERT_TRUE(Eventually([&] { return mCluster->getBatchesDropped() >= (place == "queue" ? 0 : 1); }));

        std::vector<pid_t> children;
        for (int fork = 0; fork < kForks; ++fork) {
            children.push_back(ForkAndExit([&] {
                if (mCluster->IsActive() || mCluster->Collect(mEvent) || mCluster->Connect())
                    std::_Exit(3);
                // A sender of the child's own may get what the C library kept of the parent's sender. Neither
                // sanitizer lets a child of a process with threads start one: the thread sanitizer refuses,
                // and the address sanitizer's allocator, which has no fork handling, may have been copied
                // with a lock that a parent's thread held.
                std::optional<TolvikCluster> own;
                if (!kThreadSanitizer && !kAddressSanitizer) {
                    own.emplace(mConfig, TolvikBatchStrategy(), TolvikSenderStrategy({}, mTransport));
                    own->Connect();
                }
                mCluster->Shutdown(kNeverMs);
                mCluster->Kill();
                mCluster.reset();
            }));
        }
        EXPECT_THAT(Reap(children, Clock::now() + std::chrono::seconds(10)), IsEmpty());

        // The parent's sender goes on.
        failing = false;
        mCluster->pushBatch();
        mCluster->Shutdown(kNeverMs);
        EXPECT_EQ(mCluster->getBatchesSent(), place == "queue" ? 1 : 2);
        mCluster.reset();
        mLog.Take();
    }
}

TEST_F(MivoClusterTest, SurvivesEveryOrderOfCallsAndLeavesNoThread) {
    std::thread([] {}).join(); // A sanitizer starts its own thread along with the first one.
    const int threads = CountThreads();
    mConfig.maxEventsPerBatch = 1;
    const std::function<void()> calls[] = {
        [&] { mCluster->Connect(); },   [&] { mCluster->Collect(mEvent); }, [&] { mCluster->Shutdown(0); },
        [&] { mCluster->Shutdown(2); }, [&] { mCluster->Kill(); },
    };
    constexpr int kKinds = std::size(calls);
    for (int order = 0; order < kKinds * kKinds * kKinds * kKinds; ++order) {
        mTransport->onSend = Outcomes("--");
        Create();
        bool connected = false;
        bool stopped = false;
        for (int step = 0, rest = order; step < 4; ++step, rest /= kKinds) {
            calls[rest % kKinds]();
            connected = connected || rest % kKinds == 0;
            stopped = stopped || rest % kKinds >= 2;
            ASSERT_EQ(mCluster->IsActive(), connected && !stopped) << order;
        }
        mCluster.reset();
    }
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; }));
}

TEST_F(MivoClusterTest, OnlyTheSenderThreadBlocksAsynchronousSignals) {
    const auto blocked = [] {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return std::vector{sigismember(&mask, SIGTERM), sigismember(&mask, SIGPIPE),
                           sigismember(&mask, SIGSEGV)};
    };
    const std::vector<int> before = blocked();
    std::vector<int> inSender;
    mTransport->onInit = [&] { return inSender = blocked(), true; };
    Start();
    EXPECT_EQ(blocked(), before);
    mCluster->Shutdown(kNeverMs);
    EXPECT_THAT(inSender, ElementsAre(1, 1, 0));
}

TEST_F(MivoClusterTest, ACollectWithoutMemoryIsLoggedAndSpoilsNoBatch) {
    AllocationWatch watch;
    mEvent.add("key", std::string(1000, 'x'));
    std::atomic<bool> released = false;
    mTransport->onCreate = [&] { return Eventually([&] { return released.load(); }); };
    Start();
    ASSERT_TRUE(Eventually([&] { return mTransport->created == 1; }));

    int collected = 0;
    for (int round = 0; round < 5; ++round, ++collected) {
        for (long failing = 1; watch.failAt = watch.allocations + failing, !mCluster->Collect(mEvent);
             ++failing) {
            EXPECT_THAT(mLog.Take(),
                        ElementsAre("E Exception during ForegroundBatchingCluster::collect: std::bad_alloc"));
        }
    }
    watch.failAt = 0;
    released = true;
    mCluster->Shutdown(kNeverMs);
    EXPECT_THAT(mTransport->bodies, ElementsAre(Batch(collected)));
    mCluster.reset();
}

TEST(MivoQueue, PopGivesUpAtItsDeadlineButTakesWhatIsThere) {
    using namespace std::chrono;
    ConcurrentQueue<TolvikBatch> queue;
    TolvikBatch batch{7, "untouched"};
    const auto deadline = floor<microseconds>(system_clock::now()) + 20ms;
    EXPECT_FALSE(queue.pop(batch, deadline));
    EXPECT_GE(system_clock::now(), deadline);
    EXPECT_EQ(batch.json, "untouched");

    queue.push({1, "first"}, 1);
    EXPECT_TRUE(queue.pop(batch, deadline));
    EXPECT_EQ(batch.json, "first");
}

TEST(MivoRandom, DrawsCoverTheirRange) {
    std::vector<double> draws(1000);
    std::ranges::generate(draws, [] { return random_real(1000, 3000); });
    EXPECT_THAT(std::ranges::min(draws), AllOf(Ge(1000), Lt(1100)));
    EXPECT_THAT(std::ranges::max(draws), AllOf(Gt(2900), Lt(3000)));
}

} // namespace
} // namespace mivo::detail
