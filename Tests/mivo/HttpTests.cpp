#include "RecordedLog.h"
#include "Support/Certificates.h"
#include "Support/Loopback.h"
#include "Support/WebServer.h"
#include "mivo/Http/CurlSender.h"

#include <gmock/gmock.h>

#include <csignal>
#include <thread>

namespace mivo::detail {
namespace {

using namespace Zorv::Testing;
using namespace testing;

HttpRequest Post(const WebServer& server, const std::string& body) {
    HttpRequest request(server.Url());
    request.set_post_data(body.data(), body.size());
    return request;
}

TEST(MivoHttp, PostsABodyAndThenGetsWithoutOne) {
    RecordedLog log;
    const WebServer server("200 302");
    std::string body;
    for (int i = 0; body.size() < 300'000; ++i)
        body += std::to_string(i) + '\0';

    const auto sender = CreateHTTPSender();
    ASSERT_TRUE(sender->init());
    HttpRequest request = Post(server, body);
    sender->setRequest(request);
    EXPECT_TRUE(sender->send());
    request.set_post_data(body.data(), 0);
    sender->setRequest(request);
    EXPECT_TRUE(sender->send());

    // libcurl's own headers and no other.
    const std::string url = server.Url();
    const std::string common = " HTTP/1.0\nHost: " + url.substr(7, url.rfind('/') - 7) + "\nAccept: */*\n";
    EXPECT_THAT(server.Heads(),
                ElementsAre("POST /messages" + common + "Content-Length: " + std::to_string(body.size()) +
                                "\nContent-Type: application/x-www-form-urlencoded\n\n",
                            "GET /messages" + common + "\n", "GET /moved" + common + "\n"));
    EXPECT_TRUE(server.Bodies() == (std::vector<std::string>{body, "", ""}));
    EXPECT_THAT(log.Take(), IsEmpty());
}

TEST(MivoHttp, FailsFromStatus400OnWithoutAServerAndAfterFiveSilentSeconds) {
    RecordedLog log;
    const std::string body = "[]";
    const WebServer server("201 399 400 401 404 503 stall");
    const HttpRequest request = Post(server, body);
    for (const bool expected : {true, true, false, false, false, false})
        EXPECT_EQ(http_send(request), expected);
    EXPECT_THAT(log.Take(),
                AllOf(SizeIs(4), Each("E curl_easy_perform failed: HTTP response code said error")));

    // Nothing can listen on port 0.
    EXPECT_FALSE(http_send(HttpRequest("http://127.0.0.1:0/")));
    EXPECT_THAT(log.Take(), ElementsAre(StartsWith("E curl_easy_perform failed: ")));

    // Silence after the body, and silence instead of a TLS handshake, at once.
    const LoopbackPort mute;
    mute.Listen();
    const HttpRequest silent[] = {request, HttpRequest("https://127.0.0.1:" + std::to_string(mute.Number()))};
    long taken[2] = {};
    {
        const std::jthread second([&] { taken[1] = MillisecondsTaken([&] { http_send(silent[1]); }); });
        taken[0] = MillisecondsTaken([&] { http_send(silent[0]); });
    }
    EXPECT_THAT(taken, Each(AllOf(Ge(4900), Lt(6000))));
    EXPECT_THAT(log.Take(), ElementsAre("E curl_easy_perform failed: Timeout was reached",
                                        "E curl_easy_perform failed: Timeout was reached"));
}

TEST(MivoHttp, ASenderWithoutInitFailsWithErrors) {
    RecordedLog log;
    CURLSender sender;
    sender.setRequest(HttpRequest("http://127.0.0.1:0/"));
    EXPECT_THAT(log.Take(), AllOf(SizeIs(Gt(1)), Each(StartsWith("E curl_easy_setopt: "))));
    EXPECT_FALSE(sender.send());
}

TEST(MivoHttp, TlsNeedsATrustedCertificateForTheRightName) {
    CertificateAuthority authority;
    const CertificateAuthority stranger("stranger");
    const WebServer rightName("", authority.Issue());
    const WebServer wrongName("", authority.Issue("DNS:elsewhere.invalid"));
    const std::string refusal =
        "E curl_easy_perform failed: SSL peer certificate or SSH remote key was not OK";
    const struct {
        const char* title;
        const WebServer& server;
        std::vector<X509*> trusted;
        bool ignoreErrors;
        std::vector<std::string> log;
    } cases[] = {
        {"unknown authority", rightName, {stranger.Root()}, false, {refusal}},
        {"trusted", rightName, {stranger.Root(), authority.Root()}, false, {}},
        {"no longer trusted", rightName, {}, false, {refusal}},
        {"unchecked", wrongName, {}, true, {}},
        {"wrong name", wrongName, {authority.Root()}, false, {refusal}},
        {"after a bad one",
         rightName,
         {nullptr, authority.Root()},
         false,
         {"W Unable to add certificate to SSL context"}},
    };

    RecordedLog log;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        CURLSender sender;
        ASSERT_TRUE(sender.init());
        const std::string body = test.title;
        HttpRequest request = Post(test.server, body);
        if (test.ignoreErrors)
            request.set_ignore_ssl_errors();
        sender.setSSLCerts({authority.Root()});
        sender.setSSLCerts(test.trusted);
        sender.setRequest(request);
        EXPECT_EQ(sender.send(), test.log != std::vector{refusal});
        EXPECT_EQ(log.Take(), test.log);
    }
    EXPECT_THAT(rightName.Bodies(), ElementsAre("trusted", "after a bad one"));
    EXPECT_THAT(wrongName.Bodies(), ElementsAre("unchecked"));
}

TEST(MivoHttp, NeitherRaisesSigpipeNorTouchesItsHandler) {
    RecordedLog log;
    CertificateAuthority authority;
    const WebServer server("drop stall", authority.Issue());
    static std::atomic<int> signals = 0;
    void (*const handler)(int) = [](int) { ++signals; };
    const auto previous = std::signal(SIGPIPE, handler);

    // Too large for the socket's buffers, so the connection breaks under a write.
    const std::string body(24 << 20, 'x');
    std::atomic<bool> cancelled = false;
    HttpRequest request = Post(server, body);
    request.set_ignore_ssl_errors();
    request.cancelled = &cancelled;
    EXPECT_FALSE(http_send(request));

    request.set_post_data(body.data(), 1);
    std::thread sender([&] { EXPECT_FALSE(http_send(request)); });
    EXPECT_TRUE(Eventually([&] { return server.Heads().size() == 2; }));
    EXPECT_EQ(std::signal(SIGPIPE, handler), handler);
    cancelled = true;
    sender.join();

    std::signal(SIGPIPE, previous);
    EXPECT_EQ(signals, 0);
}

} // namespace
} // namespace mivo::detail
