#include "RecordedLog.h"
#include "Support/Allocations.h"
#include "Support/Processes.h"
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
using Clock = std::chrono::steady_clock;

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
        config.hostname = "h";
        config.application = "a";
        config.queueWaitMs = config.flushIntervalMs = kNeverMs;
        config.sendRetryMinMs = config.sendRetryMaxMs = kNeverMs;
        config.senderRetryMinMs = config.senderRetryMaxMs = kNeverMs;
    }

    void Create() { cluster.emplace(config, TolvikBatchStrategy(), TolvikSenderStrategy({}, transport)); }

    void Start() {
        Create();
        ASSERT_TRUE(cluster->Connect());
    }

    void Collect(int count) {
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(cluster->Collect(event));
    }

    /// The text of a batch of `count` times the event.
    std::string Batch(int count) const {
        std::string json;
        for (int i = 0; i < count; ++i)
            json += (i == 0 ? '[' : ',') + translate_event(event, "h", "a");
        return json + ']';
    }

    /// Batches queued, sent and dropped, then events collected, sent and dropped.
    std::vector<std::uint32_t> Counters() const {
        return {cluster->getBatchesQueued(),   cluster->getBatchesSent(), cluster->getBatchesDropped(),
                cluster->getEventsCollected(), cluster->getEventsSent(),  cluster->getEventsDropped()};
    }

    RecordedLog log;
    AsyncClusterConfig config;
    MivoEvent event{"t"};
    boost::shared_ptr<Transport> transport = boost::make_shared<Transport>();
    std::optional<TolvikCluster> cluster;
};

TEST_F(MivoClusterTest, BatchesByCountBetweenConnectAndShutdown) {
    Create();
    EXPECT_FALSE(cluster->Collect(event));
    ASSERT_TRUE(cluster->Connect());
    Collect(299);
    EXPECT_EQ(cluster->getBatchesQueued(), 0);
    Collect(1);
    ASSERT_TRUE(Eventually([&] { return cluster->getBatchesSent() == 1; }));
    Collect(302);
    cluster->Shutdown(ULLONG_MAX);

    EXPECT_FALSE(cluster->IsActive());
    EXPECT_FALSE(cluster->Collect(event));
    EXPECT_THAT(transport->bodies, ElementsAre(Batch(300), Batch(300), Batch(2)));
    EXPECT_THAT(Counters(), ElementsAre(3, 3, 0, 602, 602, 0));
    EXPECT_EQ(transport->created, 1);
    EXPECT_THAT(log.Take(), IsEmpty());
}

TEST_F(MivoClusterTest, BatchesBySizeAndDiscardsWhatFitsNowhere) {
    const auto collect = [&](std::size_t textLength) {
        event.set("k", "");
        event.set("k", std::string(textLength - translate_event(event, "h", "a").size(), 'x'));
        return cluster->Collect(event);
    };
    Start();
    EXPECT_FALSE(collect(1'048'575));
    EXPECT_TRUE(collect(1'048'574));
    EXPECT_TRUE(collect(1000));
    EXPECT_TRUE(collect(1'047'574));
    EXPECT_TRUE(collect(1000));
    EXPECT_TRUE(collect(1'047'575));
    EXPECT_FALSE(collect(1'048'575));
    EXPECT_EQ(cluster->getBatchesQueued(), 4);
    cluster->Shutdown(kNeverMs);

    std::vector<std::size_t> sizes;
    for (const std::string& body : transport->bodies)
        sizes.push_back(body.size());
    EXPECT_THAT(sizes, ElementsAre(1'048'576, 1'048'577, 1002, 1'047'577));
    EXPECT_THAT(Counters(), ElementsAre(4, 4, 0, 5, 5, 0));
    EXPECT_EQ(log.Take(), std::vector<std::string>(2, "W Collect: Discarding event, exceeds capacity: t"));
}

TEST(MivoBatch, ACopyStartsEmpty) {
    TolvikBatchStrategy batch;
    batch.append("{}");
    EXPECT_EQ(TolvikBatchStrategy(batch).packBatch().json, "[]");
    EXPECT_EQ(batch.packBatch().json, "[{}]");
}

TEST_F(MivoClusterTest, UpdateFlushesOnlyAfterTheInterval) {
    constexpr auto kInterval = 50ms;
    config.flushIntervalMs = kInterval.count();
    const auto expectFlushAfterInterval = [&](const std::function<void()>& startInterval) {
        const auto start = Clock::now();
        startInterval();
        const std::uint32_t before = cluster->getBatchesQueued();
        Collect(1);
        EXPECT_TRUE(Eventually([&] { return cluster->Update(), cluster->getBatchesQueued() > before; }));
        EXPECT_GT(Clock::now() - start, kInterval);
    };

    expectFlushAfterInterval([&] { Start(); });
    std::this_thread::sleep_for(kInterval * 1.1);
    expectFlushAfterInterval([&] { cluster->Update(); });
    std::this_thread::sleep_for(kInterval * 1.1);
    expectFlushAfterInterval([&] { Collect(300); });
    cluster->Shutdown(kNeverMs);
    EXPECT_THAT(transport->bodies, ElementsAre(Batch(1), Batch(1), Batch(300), Batch(1)));
}

TEST_F(MivoClusterTest, AFullQueueLosesTheNewestBatch) {
    std::atomic<bool> released = false;
    transport->onInit = [&] { return Eventually([&] { return released.load(); }); };
    config.maxQueuedBatches = 3;
    Start();
    for (int events = 1; events <= 5; ++events) {
        Collect(events);
        cluster->pushBatch();
    }
    released = true;
    cluster->Shutdown(kNeverMs);

    EXPECT_THAT(transport->bodies, ElementsAre(Batch(1), Batch(2), Batch(3)));
    EXPECT_THAT(Counters(), ElementsAre(5, 3, 0, 15, 6, 0));
    EXPECT_THAT(log.Take(), IsEmpty());
}

TEST_F(MivoClusterTest, RetriesWithDoublingPausesAndThenGivesUpBatchAndSender) {
    config.maxEventsPerBatch = 2;
    config.sendAttempts = 3;
    config.sendRetryMinMs = config.sendRetryMaxMs = 20;
    transport->onSend = Outcomes("-!+"
                                 "---"
                                 "+");
    Start();
    Collect(6);
    ASSERT_TRUE(Eventually([&] { return cluster->getBatchesSent() == 2; }));
    cluster->Shutdown(kNeverMs);

    EXPECT_THAT(Counters(), ElementsAre(3, 2, 5, 6, 4, 10));
    EXPECT_EQ(transport->created, 2);
    EXPECT_THAT(log.Take(), ElementsAre("W Exception during ForegroundBatchingCluster::send: broken"));
    const std::chrono::milliseconds pauses[] = {20ms, 40ms, 0ms, 20ms, 40ms, 80ms};
    ASSERT_EQ(transport->attempts.size(), std::size(pauses) + 1);
    for (std::size_t i = 0; i < std::size(pauses); ++i)
        EXPECT_GE(transport->attempts[i + 1] - transport->attempts[i], pauses[i]) << i;
}

TEST_F(MivoClusterTest, WithoutAttemptsBatchesVanishUncounted) {
    config.maxEventsPerBatch = 1;
    config.sendAttempts = 0;
    Start();
    Collect(2);
    EXPECT_TRUE(Eventually([&] { return transport->created == 3; }));
    cluster->Shutdown(kNeverMs);
    EXPECT_THAT(Counters(), ElementsAre(2, 0, 0, 2, 0, 0));
}

TEST_F(MivoClusterTest, KeepsTryingToCreateASenderAndThenKeepsItWhileIdle) {
    config.senderRetryMinMs = config.senderRetryMaxMs = 10;
    config.queueWaitMs = 1;
    transport->onCreate = Outcomes("!-");
    transport->onInit = Outcomes("-");
    const auto start = Clock::now();
    Start();
    ASSERT_TRUE(Eventually([&] { return transport->created == 4; }));
    EXPECT_GE(Clock::now() - start, 30ms);
    std::this_thread::sleep_for(10ms);
    Collect(1);
    cluster->Shutdown(kNeverMs);

    EXPECT_EQ(transport->created, 4);
    EXPECT_THAT(transport->bodies, ElementsAre(Batch(1)));
    const std::string warning = "W Couldn't initialize Sender";
    EXPECT_THAT(log.Take(),
                ElementsAre("E Exception during sender creation: broken", warning, warning, warning));
}

TEST_F(MivoClusterTest, AnExceptionEndsTheSenderAndThenShutdownDoesNotKill) {
    transport->onRequest = Outcomes("!");
    Start();
    Collect(1);
    cluster->pushBatch();
    ASSERT_TRUE(Eventually([&] { return !cluster->IsActive(); }));
    cluster->Shutdown(kNeverMs);
    cluster->Kill();
    EXPECT_THAT(log.Take(), ElementsAre("E Exception during ForegroundBatchingCluster::send_run: broken"));
}

TEST_F(MivoClusterTest, ShutdownRetriesAtOnceButOnlyOnceAndKeepsItsBound) {
    transport->onSend = Outcomes("-+-");
    config.maxEventsPerBatch = 1;
    Start();
    Collect(2);
    ASSERT_TRUE(Eventually([&] { return cluster->getBatchesDropped() == 1; }));
    EXPECT_THAT(MillisecondsTaken([&] { cluster->Shutdown(1500); }), AllOf(Ge(1500), Lt(10'000)));
    EXPECT_THAT(Counters(), ElementsAre(2, 1, 2, 2, 1, 2));
    cluster.reset();
    EXPECT_THAT(log.Take(), ElementsAre(kInterrupted));
}

TEST_F(MivoClusterTest, ShutdownEndsASenderThatCannotBeCreated) {
    transport->onInit = [] { return false; };
    Start();
    Collect(1);
    ASSERT_TRUE(Eventually([&] { return log.Count() == 1; }));
    cluster->Shutdown(kNeverMs);
    // There is a second attempt only when the sender had already begun its pause.
    EXPECT_THAT(log.Take(), AllOf(SizeIs(AnyOf(1, 2)), Each("W Couldn't initialize Sender")));
}

TEST_F(MivoClusterTest, KillWakesTheSenderWhereverItWaits) {
    for (const std::string place : {"queue", "retry", "creation"}) {
        SCOPED_TRACE(place);
        transport = boost::make_shared<Transport>();
        transport->onInit = Outcomes(place == "creation" ? "-" : "+");
        transport->onSend = Outcomes(place == "retry" ? "-" : "+");
        Start();
        Collect(1);
        cluster->pushBatch();
        ASSERT_TRUE(Eventually([&] {
            return cluster->getBatchesSent() + cluster->getBatchesDropped() + log.Take().size() == 1;
        }));

        cluster->Kill();
        EXPECT_FALSE(cluster->Collect(event));
        ASSERT_TRUE(Eventually([&] { return log.Count() == 1; }));
        cluster->Kill();
        EXPECT_FALSE(cluster->Connect());
        cluster.reset();
        EXPECT_THAT(log.Take(),
                    ElementsAre(kInterrupted,
                                "E Exception during ForegroundBatchingCluster::Kill: Invalid argument",
                                "W Connect: sending thread already instantiated"));
        EXPECT_THAT(transport->attempts, SizeIs(place == "creation" ? 0 : 1));
    }
}

TEST_F(MivoClusterTest, SurvivesEveryOrderOfCallsAndLeavesNoThread) {
    std::thread([] {}).join(); // A sanitizer starts its own thread along with the first one.
    const int threads = CountThreads();
    config.maxEventsPerBatch = 1;
    const std::function<void()> calls[] = {
        [&] { cluster->Connect(); },   [&] { cluster->Collect(event); }, [&] { cluster->Shutdown(0); },
        [&] { cluster->Shutdown(2); }, [&] { cluster->Kill(); },
    };
    constexpr int kKinds = std::size(calls);
    for (int order = 0; order < kKinds * kKinds * kKinds * kKinds; ++order) {
        transport->onSend = Outcomes("--");
        Create();
        bool connected = false;
        bool stopped = false;
        for (int step = 0, rest = order; step < 4; ++step, rest /= kKinds) {
            calls[rest % kKinds]();
            connected = connected || rest % kKinds == 0;
            stopped = stopped || rest % kKinds >= 2;
            ASSERT_EQ(cluster->IsActive(), connected && !stopped) << order;
        }
        cluster.reset();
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
    transport->onInit = [&] { return inSender = blocked(), true; };
    Start();
    EXPECT_EQ(blocked(), before);
    cluster->Shutdown(kNeverMs);
    EXPECT_THAT(inSender, ElementsAre(1, 1, 0));
}

TEST_F(MivoClusterTest, ACollectWithoutMemoryIsLoggedAndSpoilsNoBatch) {
    AllocationWatch watch;
    event.add("key", std::string(1000, 'x'));
    std::atomic<bool> released = false;
    transport->onCreate = [&] { return Eventually([&] { return released.load(); }); };
    Start();
    ASSERT_TRUE(Eventually([&] { return transport->created == 1; }));

    int collected = 0;
    for (int round = 0; round < 5; ++round, ++collected) {
        for (long failing = 1; watch.failAt = watch.allocations + failing, !cluster->Collect(event);
             ++failing) {
            EXPECT_THAT(log.Take(),
                        ElementsAre("E Exception during ForegroundBatchingCluster::collect: std::bad_alloc"));
        }
    }
    watch.failAt = 0;
    released = true;
    cluster->Shutdown(kNeverMs);
    EXPECT_THAT(transport->bodies, ElementsAre(Batch(collected)));
    cluster.reset();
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
