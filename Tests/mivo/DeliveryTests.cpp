#include "ForkedChildren.h"
#include "RecordedLog.h"
#include "Support/Allocations.h"
#include "Support/Certificates.h"
#include "Support/Sanitizers.h"
#include "Support/WebServer.h"
#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/MivoCluster.h"

#include <boost/make_shared.hpp>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

// The whole road: the process-wide cluster, libcurl and a real server.

namespace mivo {
namespace {

using namespace Zorv::Testing;
using namespace testing;
using nlohmann::json;

/// Longer than a test may run: a wait of this length has to be cut short.
constexpr std::uint32_t kNeverMs = 1'000'000;

class MivoDelivery : public Test {
protected:
    MivoDelivery() {
        mConfig.hostname = "host";
        mConfig.application = "game";
        mConfig.sendRetryMinMs = mConfig.sendRetryMaxMs = 1;
    }

    ~MivoDelivery() override { CleanupTolvik(); }

    MivoCluster& Connect(const WebServer& server) {
        mConfig.endpoint.url = server.Url();
        EXPECT_TRUE(InitializeTolvik(mConfig));
        EXPECT_TRUE(GetTolvikCluster()->Connect());
        return *GetTolvikCluster();
    }

    RecordedLog mLog;
    TolvikConfig mConfig;
};

TEST_F(MivoDelivery, AHundredThousandEventsArriveOnceEachAndInOrder) {
    constexpr int kEvents = 100'000;
    const WebServer server;
    mConfig.maxQueuedBatches = 1000;
    MivoCluster& cluster = Connect(server);
    MivoEvent event("tick");
    for (int i = 0; i < kEvents; ++i) {
        event.set("n", std::to_string(i));
        ASSERT_TRUE(cluster.Collect(event));
    }
    cluster.Shutdown(100'000);

    int next = 0;
    for (const std::string& body : server.Bodies()) {
        for (const json& received : json::parse(body))
            ASSERT_EQ(received.at("n").get<std::string>(), std::to_string(next++));
    }
    EXPECT_EQ(next, kEvents);
    EXPECT_EQ(cluster.getEventsSent(), kEvents);
    EXPECT_EQ(cluster.getBatchesSent(), 334);
    EXPECT_THAT(mLog.Take(), IsEmpty());
}

TEST_F(MivoDelivery, AnyTextReadsBackAsItWasGiven) {
    std::string text = "\xC3\xA9\xF0\x9F\x8E\xAE";
    for (int byte = 1; byte < 128; ++byte)
        text += static_cast<char>(byte);
    std::string cleaned = text;
    cleanString(cleaned);

    const WebServer server;
    mConfig.hostname = mConfig.application = text;
    MivoEvent event(text + '\0');
    event.add(text, text);
    event.add("\xEF\xBF\xBD" + std::string(1, '\0') + "cut", "lost");
    Connect(server).Collect(event);
    GetTolvikCluster()->Shutdown(100'000);

    const json expected = {{"messageType", text + '\0'},
                           {"timestamp", std::to_string(event.getTimestamp())},
                           {"hostname", text},
                           {"application", text},
                           {text, cleaned},
                           {"\xEF\xBF\xBD", "cut"}};
    EXPECT_EQ(json::parse(server.Bodies().at(0)).dump(), json::array({expected}).dump());
}

TEST_F(MivoDelivery, AfterAnErrorADropAndAStallTheRetryDeliversTheSameBytes) {
    CertificateAuthority authority;
    const WebServer server("500 drop stall", authority.Issue());
    mConfig.endpoint.certificates = {authority.Root()};
    MivoCluster& cluster = Connect(server);
    MivoEvent event("large");
    event.add("filler", std::string(400'000, 'x'));
    cluster.Collect(event);
    cluster.Collect(event);
    EXPECT_THAT(MillisecondsTaken([&] { cluster.Shutdown(100'000); }), AllOf(Ge(4900), Lt(30'000)));

    const std::vector<std::string> bodies = server.Bodies();
    ASSERT_EQ(bodies.size(), 4);
    const std::string& whole = bodies.back();
    EXPECT_EQ(json::parse(whole).size(), 2);
    EXPECT_TRUE(bodies == (std::vector{whole, whole.substr(0, whole.size() / 2), whole, whole}));
    EXPECT_EQ(cluster.getEventsSent(), 2);
    EXPECT_EQ(cluster.getBatchesDropped(), 3);
    EXPECT_THAT(mLog.Take(), ElementsAre("E curl_easy_perform failed: HTTP response code said error",
                                         StartsWith("E curl_easy_perform failed: "),
                                         "E curl_easy_perform failed: Timeout was reached"));
}

TEST_F(MivoDelivery, AStalledServerHoldsUpNeitherShutdownNorCleanup) {
    const WebServer server("stall");
    mConfig.maxEventsPerBatch = 1;
    MivoCluster& cluster = Connect(server);
    cluster.Collect(MivoEvent("t"));
    ASSERT_TRUE(Eventually([&] { return server.Bodies().size() == 1; }));

    cluster.Shutdown(50);
    EXPECT_EQ(mLog.Count(), 0) << "Shutdown waited for the post to end";
    CleanupTolvik();
    EXPECT_THAT(mLog.Take(), ElementsAre(HasSubstr("aborted by an application callback"),
                                         "W send_run thread was interrupted: interrupt"));
}

TEST_F(MivoDelivery, CleanupOfAnActiveClusterWarnsAndDelivers) {
    const WebServer server;
    Connect(server).Collect(MivoEvent("last"));
    CleanupTolvik();
    EXPECT_EQ(GetTolvikCluster(), nullptr);
    EXPECT_THAT(server.Bodies(), ElementsAre(HasSubstr("last")));
    EXPECT_THAT(mLog.Take(), ElementsAre("W CleanupTolvik, cluster is still active"));
    EXPECT_TRUE(mLog.WasReleased());
}

TEST_F(MivoDelivery, InitializeMakesAnUnconnectedClusterOnlyWhenItCan) {
    mConfig.enabled = false;
    EXPECT_FALSE(InitializeTolvik(mConfig));
    mConfig.enabled = true;
    {
        AllocationWatch watch;
        watch.failAt = 1;
        EXPECT_FALSE(InitializeTolvik(mConfig));
    }
    EXPECT_EQ(GetTolvikCluster(), nullptr);

    ASSERT_TRUE(InitializeTolvik(mConfig));
    const std::unique_ptr<MivoCluster> earlier(GetTolvikCluster());
    ASSERT_TRUE(InitializeTolvik(mConfig));
    EXPECT_NE(GetTolvikCluster(), earlier.get());
    EXPECT_FALSE(GetTolvikCluster()->IsActive());
    GetTolvikCluster()->Shutdown(1'000'000);
    CleanupTolvik();
    EXPECT_THAT(mLog.Take(), ElementsAre("E InitializeTolvik, uncaught exception: std::bad_alloc"));
}

TEST_F(MivoDelivery, AChildForkedAtAnyMomentOfAPostCleansUpAtOnceAndTheParentGoesOn) {
    // The sender allocates all through a post, and this sanitizer's allocator has no fork handling: a child
    // may find one of its locks held for ever by the sender, whatever the library does.
    if (kAddressSanitizer)
        GTEST_SKIP() << "The address sanitizer's allocator may be copied locked into a forked child";
    constexpr int kForks = 24;
    CertificateAuthority authority;
    for (const std::string& certificate : {std::string(), authority.Issue()}) {
        SCOPED_TRACE(certificate.empty() ? "over HTTP" : "over HTTPS");
        const RecordedLog log;
        // Every third post fails at first, so that the sender also logs and pauses for its next attempt.
        std::string answers;
        for (int fork = 0; fork < kForks; fork += 3)
            answers += "500 200 200 ";
        const WebServer server(answers, certificate);
        mConfig.maxEventsPerBatch = 1;
        mConfig.endpoint.certificates.assign(certificate.empty() ? 0 : 1, authority.Root());
        MivoCluster& cluster = Connect(server);
        cluster.Collect(MivoEvent("before"));
        ASSERT_TRUE(Eventually([&] { return cluster.getEventsSent() == 1; }));

        // Each fork comes a little later in the post of its event than the one before, from the wait for
        // the batch through the connection, the transfer and the logged failure to the pause after it.
        std::vector<pid_t> children;
        for (int fork = 0; fork < kForks; ++fork) {
            MivoEvent event("fork");
            event.add("n", std::to_string(fork));
            ASSERT_TRUE(cluster.Collect(event));
            for (const auto until = Clock::now() + std::chrono::microseconds(700 * fork);
                 Clock::now() < until;)
                ;
            children.push_back(ForkAndExit([] {
                GetTolvikCluster()->Kill();
                CleanupTolvik();
            }));
        }
        EXPECT_THAT(Reap(children, Clock::now() + std::chrono::seconds(10)), IsEmpty());

        // The parent's sender goes on, and no child posted anything.
        cluster.Collect(MivoEvent("after"));
        cluster.Shutdown(100'000);
        std::set<std::string> received;
        const std::vector<std::string> bodies = server.Bodies();
        for (const std::string& body : bodies) {
            for (const json& event : json::parse(body))
                received.insert(event.value("n", event.at("messageType").get<std::string>()));
        }
        std::set<std::string> expected = {"before", "after"};
        for (int fork = 0; fork < kForks; ++fork)
            expected.insert(std::to_string(fork));
        EXPECT_EQ(received, expected);
        EXPECT_EQ(bodies.size(), kForks + 2 + kForks / 3);
        EXPECT_EQ(bodies.size(), cluster.getBatchesSent() + cluster.getBatchesDropped());
        CleanupTolvik();
    }
}

/// The real transport, which tells each sender's `init` first, and may refuse it, and tells each request.
struct WatchedTransport : detail::HTTPSenderFactory {
    struct Sender : detail::HTTPSender {
        Sender(detail::HTTPSender* real, WatchedTransport& owner) : real(real), transport(owner) {}
        bool init() override { return transport.beforeInit() && real->init(); }
        void setSSLCerts(const std::vector<X509*>& certificates) override { real->setSSLCerts(certificates); }
        void setRequest(const detail::HttpRequest& request) override {
            real->setRequest(request);
            transport.afterRequest();
        }
        bool send() override { return real->send(); }

        const std::unique_ptr<detail::HTTPSender> real;
        WatchedTransport& transport;
    };

    detail::HTTPSender* create() override { return new Sender(real->create(), *this); }

    const std::unique_ptr<detail::HTTPSenderFactory> real{detail::CreateHTTPFactory()};
    std::function<bool()> beforeInit = [] { return true; };
    std::function<void()> afterRequest = [] {};
};

/// Each event's host name and "n" (empty when it has none), with the number of times it arrived.
std::map<std::pair<std::string, std::string>, int> Arrivals(const WebServer& server) {
    std::map<std::pair<std::string, std::string>, int> arrivals;
    for (const std::string& body : server.Bodies()) {
        for (const json& event : json::parse(body))
            ++arrivals[{event.at("hostname"), event.value("n", "")}];
    }
    return arrivals;
}

TEST_F(MivoDelivery, AChildForkedAsTheFirstSenderStartsDeliversThroughAClusterOfItsOwn) {
    // Each child starts a sender of its own in a process whose parent had threads running.
    if (kThreadSanitizer)
        GTEST_SKIP() << "The thread sanitizer refuses to start a thread in a forked child of such a process";
    if (kAddressSanitizer)
        GTEST_SKIP() << "The address sanitizer's allocator may be copied locked into a forked child";
    constexpr int kRounds = 24;
    constexpr int kChildEvents = 5;
    CertificateAuthority authority;
    for (const std::string& certificate : {std::string(), authority.Issue()}) {
        SCOPED_TRACE(certificate.empty() ? "over HTTP" : "over HTTPS");
        const WebServer server("", certificate);
        mConfig.endpoint.url = server.Url();
        mConfig.endpoint.certificates.assign(certificate.empty() ? 0 : 1, authority.Root());

        // What the library sets up once in a process has to happen in each round anew, so each is a process
        // of its own, forked from this one, which has connected nothing. It forks its child as soon as its
        // first sender asks for its connection, and then collects. Over TLS, that sender waits for the fork:
        // a child forked during the parent's first TLS handshake may find one of OpenSSL's locks taken for
        // ever, as the header says, and a busy machine could let the sender get that far.
        const bool senderWaitsForTheFork = !certificate.empty();
        std::vector<pid_t> rounds;
        for (int round = 0; round < kRounds; ++round) {
            rounds.push_back(ForkAndExit([&] {
                TolvikConfig config = mConfig;
                config.hostname = "parent " + std::to_string(round);
                const auto transport = boost::make_shared<WatchedTransport>();
                std::atomic<bool> initStarted = false;
                std::atomic<bool> forked = false;
                transport->beforeInit = [&] {
                    initStarted = true;
                    while (senderWaitsForTheFork && !forked)
                        ;
                    return true;
                };
                detail::TolvikCluster cluster(config, detail::TolvikBatchStrategy(),
                                              detail::TolvikSenderStrategy(config.endpoint, transport));
                if (!cluster.Connect())
                    std::_Exit(3);
                while (!initStarted)
                    ;
                const pid_t child = ForkAndExit([&] {
                    config.hostname = "child " + std::to_string(round);
                    if (!InitializeTolvik(config) || !GetTolvikCluster()->Connect())
                        std::_Exit(3);
                    for (int n = 0; n < kChildEvents; ++n) {
                        MivoEvent event("child");
                        event.add("n", std::to_string(n));
                        GetTolvikCluster()->Collect(event);
                    }
                    GetTolvikCluster()->Shutdown(100'000);
                    if (GetTolvikCluster()->getEventsSent() != kChildEvents)
                        std::_Exit(4);
                    CleanupTolvik();
                });
                forked = true;
                cluster.Collect(MivoEvent("parent"));
                const bool childEnded = Reap({child}, Clock::now() + std::chrono::seconds(10)).empty();
                cluster.Shutdown(100'000);
                if (cluster.getEventsSent() != 1)
                    std::_Exit(5);
                if (!childEnded)
                    std::_Exit(6);
            }));
        }
        EXPECT_THAT(Reap(rounds, Clock::now() + std::chrono::seconds(30)), IsEmpty());

        std::map<std::pair<std::string, std::string>, int> expected;
        for (int round = 0; round < kRounds; ++round) {
            expected[{"parent " + std::to_string(round), ""}] = 1;
            for (int n = 0; n < kChildEvents; ++n)
                expected[{"child " + std::to_string(round), std::to_string(n)}] = 1;
        }
        EXPECT_EQ(Arrivals(server), expected);
    }
}

/// Forks at the first message that begins with `trigger`, as a host may. Its child goes on where the logger
/// was called, and when that thread ends, so does the child, with _exit.
struct ForkingLogger : Logger {
    ForkingLogger(std::string trigger, std::atomic<pid_t>& child)
        : trigger(std::move(trigger)), child(child) {}
    void LogError(const std::string& message) override { Log("E " + message); }
    void LogWarning(const std::string& message) override { Log("W " + message); }
    void LogInfo(const std::string& message) override { Log("I " + message); }

    void Log(const std::string& line) {
        if (getpid() != parent || child != 0 || !line.starts_with(trigger))
            return;
        std::fflush(nullptr);
        const pid_t forked = fork();
        if (forked == 0)
            std::atexit([] { _exit(0); });
        else
            child = forked;
    }

    const std::string trigger;
    std::atomic<pid_t>& child;
    const pid_t parent = getpid();
};

TEST_F(MivoDelivery, AChildForkedFromALoggerCallOnTheSenderPostsNothingAndEnds) {
    struct ForkCase {
        const char* place;
        std::string trigger;
        std::string answers;
        bool overTls;
        std::vector<std::string> posted; ///< The "n" of each body that the server gets.
    };
    // After a failed post or sender creation the sender pauses, after its set-up a request is attempted,
    // after the creation a batch is taken, and after the TLS context a handshake begins.
    const ForkCase cases[] = {
        {"a failed post",
         "E curl_easy_perform failed: HTTP response code said error",
         "500",
         false,
         {"0", "0", "1", "2"}},
        {"a failed sender creation", "W Couldn't initialize Sender", "", false, {"0", "1", "2"}},
        {"a sender's creation", "I init", "", false, {"0", "1", "2"}},
        {"a request's set-up", "I request", "", false, {"0", "1", "2"}},
        {"a TLS context", "W Unable to add certificate to SSL context", "", true, {"0", "1", "2"}},
    };
    CertificateAuthority authority;
    for (const ForkCase& forkCase : cases) {
        SCOPED_TRACE(forkCase.place);
        const WebServer server(forkCase.answers, forkCase.overTls ? authority.Issue() : "");
        mConfig.endpoint.url = server.Url();
        mConfig.endpoint.certificates = {nullptr, authority.Root()};
        mConfig.maxEventsPerBatch = 1;
        // A child that waits in its pause hangs: no Shutdown there cuts it short.
        mConfig.sendRetryMinMs = mConfig.sendRetryMaxMs = kNeverMs;
        // But a sender whose creation failed ends at once when the cluster is shutting down, so there the
        // pause is short, and the cluster is shut down only once everything has been sent.
        const bool creationFails = forkCase.trigger == "W Couldn't initialize Sender";
        mConfig.senderRetryMinMs = mConfig.senderRetryMaxMs = creationFails ? 20 : kNeverMs;
        std::atomic<pid_t> child = 0;
        RegisterLogger(new ForkingLogger(forkCase.trigger, child));

        // The fork comes only once this thread is done collecting, and the batches stay queued until then.
        std::atomic<bool> collected = false;
        const auto transport = boost::make_shared<WatchedTransport>();
        transport->beforeInit = [&, inits = 0]() mutable {
            while (!collected)
                ;
            detail::logInfo("init");
            return ++inits > (creationFails ? 1 : 0);
        };
        transport->afterRequest = [] { detail::logInfo("request"); };
        detail::TolvikCluster cluster(mConfig, detail::TolvikBatchStrategy(),
                                      detail::TolvikSenderStrategy(mConfig.endpoint, transport));
        ASSERT_TRUE(cluster.Connect());
        for (int n = 0; n < 3; ++n) {
            MivoEvent event("t");
            event.add("n", std::to_string(n));
            cluster.Collect(event);
        }
        collected = true;
        ASSERT_TRUE(Eventually([&] { return child != 0; }));
        if (creationFails) {
            ASSERT_TRUE(Eventually([&] { return cluster.getEventsSent() == 3; }));
        }
        cluster.Shutdown(100'000);
        EXPECT_EQ(cluster.getEventsSent(), 3);
        // The parent's connection is its own again: none of its attempts fails but for the server's answer.
        EXPECT_EQ(cluster.getBatchesDropped(), forkCase.answers.empty() ? 0 : 1);
        EXPECT_THAT(Reap({child}, Clock::now() + std::chrono::seconds(10)), IsEmpty());

        std::vector<std::string> posted;
        for (const std::string& body : server.Bodies()) {
            for (const json& event : json::parse(body))
                posted.push_back(event.at("n"));
        }
        EXPECT_EQ(posted, forkCase.posted);
        ResetLogger();
    }
}

TEST(MivoExports, AProgramNeedsOnlyTheSharedLibraryAndMayExitWithoutCleaningUp) {
    constexpr int kExitRuns = 20;
    const std::string prefix = "no logger yet\nhost: own logger\n";
    const std::string released = "logger released\n";
    const std::string stopped = "host: send_run thread was interrupted: interrupt\n"
                                "Exception during ForegroundBatchingCluster::connect: the process exits: "
                                "Operation not permitted\nconnected at exit: 0\n" +
                                released;

    CertificateAuthority authority;
    for (const std::string& certificate : {std::string(), authority.Issue()}) {
        for (const std::string ending : {"cleanup", "exit", "first"}) {
            if (ending == "first" && certificate.empty())
                continue;
            SCOPED_TRACE(ending + (certificate.empty() ? " over HTTP" : " over HTTPS"));
            const WebServer server("", certificate);
            const std::string command =
                ShellWord(BuiltFile("bin/TelemetryHost")) + " " + server.Url() + " " + ending + " ";
            const std::string root = certificate.empty() || ending == "first" ? "" : " authority.pem";

            // Each exit comes at another stage of the second cluster's post. It never crashes, the first
            // cluster's idle sender is stopped before the host's own exit handler runs, and no sender starts
            // after that. A host that leaves OpenSSL to the library exits inside one of the connections that
            // set it up, and still OpenSSL is cleaned up only after the sender has stopped.
            for (int run = 0; run < (ending == "cleanup" ? 1 : kExitRuns); ++run) {
                const std::string output = RunCommand(command + std::to_string(run) + root);
                if (ending == "first") {
                    EXPECT_THAT(output,
                                AllOf(StartsWith(prefix), EndsWith("host: send_run thread was interrupted: "
                                                                   "interrupt\n" +
                                                                   released)));
                    continue;
                }
                if (ending == "exit") {
                    EXPECT_THAT(output, AllOf(StartsWith(prefix), EndsWith(stopped)));
                }
                if (run != 0)
                    continue;
                const std::string batch = server.Bodies().at(1);
                EXPECT_EQ(json::parse(batch).at(0).at("draw").get<std::string>(), "2.0000");
                const std::string event = batch.substr(1, batch.size() - 2) + "\n";
                if (ending == "exit") {
                    EXPECT_THAT(output, HasSubstr("\n" + event));
                } else {
                    EXPECT_EQ(output, prefix + released + event);
                }
            }
        }
    }
}

} // namespace
} // namespace mivo
