#include "ZorvTelemetry/Tolvik.h"

#include "Support/Certificates.h"
#include "Support/LogCapture.h"
#include "Support/WebServer.h"
#include "ZorvCrypto/OpenSSLLibrary.h"
#include "ZorvTelemetry/RootCertificate.h"
#include "mivo/Logger.h"

#include <gmock/gmock.h>

namespace Zorv::Tolvik {
namespace {

using namespace Testing;
using namespace testing;

class TolvikTest : public Test {
protected:
    ~TolvikTest() override {
        Cleanup();
        Enable();
    }

    LogCapture mLog{"#L|#G|#M"};
    Config mConfig;
    const Event mEvent{"match", {{"mode", "ranked"}}};
};

TEST_F(TolvikTest, EventsReachTheServerAtUpdateAndAtShutdown) {
    const WebServer server;
    SetClientDefaults(mConfig);
    mConfig.enabled = true;
    mConfig.url = server.Url();
    mConfig.flushIntervalMs = 1;
    EXPECT_FALSE(IsInitialized());
    EXPECT_FALSE(SendEvent(mEvent));
    ASSERT_TRUE(Initialize(mConfig));

    EXPECT_TRUE(SendEvent({"first", {{"b", "2"}, {"a", "1"}, {"b", "3"}}}));
    EXPECT_TRUE(Eventually([&] { return Update(), server.Bodies().size() == 1; }));
    EXPECT_TRUE(SendEvent(mEvent));
    Shutdown(100'000);
    EXPECT_FALSE(SendEvent(mEvent));
    Cleanup();
    EXPECT_FALSE(IsInitialized());

    EXPECT_THAT(
        server.Bodies(),
        ElementsAre(AllOf(StartsWith(R"([{"messageType":"first",)"),
                          EndsWith(R"("unknown_host","application":"qel_game_client","a":"1","b":"2"}])")),
                    EndsWith(R"("mode":"ranked"}])")));
    EXPECT_THAT(mLog.TakeLines(), ElementsAre(StartsWith("  WARN|DBG|Tolvik: MivoEvent::add: ")));
}

TEST_F(TolvikTest, WithoutARealClusterEventsAreSwallowed) {
    for (const bool switchOn : {true, false}) {
        mConfig.enabled = !switchOn;
        (switchOn ? Enable : Disable)();
        EXPECT_EQ(IsEnabled(), switchOn);
        EXPECT_FALSE(Initialize(mConfig));
        Update();
        Shutdown(1'000'000);
        EXPECT_EQ(mivo::GetTolvikCluster(), nullptr);
        EXPECT_TRUE(IsInitialized());
        EXPECT_TRUE(SendEvent(mEvent));
        EXPECT_EQ(GetCluster()->getEventsCollected(), 0);
        Cleanup();
    }
    EXPECT_EQ(mLog.TakeText(), "");
}

TEST_F(TolvikTest, DisablingTearsDownAtTheNextCallAndSendsNothing) {
    const WebServer server;
    mConfig.url = server.Url();
    const std::function<void()> calls[] = {
        [&] { EXPECT_FALSE(SendEvent(mEvent)); },
        [] { EXPECT_FALSE(IsInitialized()); },
        [] { Shutdown(1'000'000); },
        Update,
    };
    for (const auto& call : calls) {
        ASSERT_TRUE(Initialize(mConfig));
        EXPECT_TRUE(SendEvent(mEvent));
        Disable();
        EXPECT_NE(mivo::GetTolvikCluster(), nullptr);
        call();
        EXPECT_EQ(mivo::GetTolvikCluster(), nullptr);
        call();
        Enable();
        EXPECT_FALSE(SendEvent(mEvent));
        EXPECT_THAT(mLog.TakeLines(),
                    ElementsAre("  WARN|DBG|Service being disabled via runtime configuration\n",
                                "  WARN|DBG|Tolvik: send_run thread was interrupted: interrupt\n"));
    }
    EXPECT_THAT(server.Bodies(), IsEmpty());
}

TEST_F(TolvikTest, TheLibraryLogsToTheEngineUntilCleanup) {
    mConfig.enabled = false;
    Initialize(mConfig);
    mivo::detail::logError("%s");
    mivo::detail::logWarning("w");
    mivo::detail::logInfo("i");
    Cleanup();
    mivo::detail::logInfo("to standard output");
    EXPECT_THAT(mLog.TakeLines(), ElementsAre(" ERROR|DBG|Tolvik: %s\n", "  WARN|DBG|Tolvik: w\n",
                                              "  OKAY|DBG;GEN|Tolvik: i\n"));
}

TEST(TolvikConfig, ConvertsBothWaysAndClientDefaultsKeepTheNumbers) {
    Config config{true, "url", true, "host", "game", {1, 2}, 3, 4, 5};
    mivo::TolvikConfig converted;
    converted.enabled = false;
    converted.sendAttempts = 9;
    ToMivoConfig(converted, config);
    EXPECT_THAT(converted.endpoint, FieldsAre("url", ElementsAre(1, 2), true, IsEmpty()));
    EXPECT_THAT(mivo::AsyncClusterConfig(converted), FieldsAre("host", "game", 3, 100'000, 300, 4, 5, 30'000,
                                                               60'000, 1000, 3000, 600'000, 900'000, 9, 3));
    EXPECT_TRUE(converted.enabled);

    config = {};
    FromMivoConfig(config, converted);
    EXPECT_THAT(config, FieldsAre(true, "url", true, "host", "game", ElementsAre(1, 2), 3, 4, 5));
    SetClientDefaults(config);
    EXPECT_THAT(config, FieldsAre(false, "https://" ZORV_TELEMETRY_HOST "/messages", false, "unknown_host",
                                  "qel_game_client", ElementsAre(1, 2), 3, 4, 5));
}

TEST(TolvikRootCertificate, IsExactlyTheConfiguredOne) {
    const uint8* bytes = kBuiltInRootCertificate.data();
    const long length = std::ssize(kBuiltInRootCertificate);
    EXPECT_EQ(std::string(bytes, bytes + length),
              RunCommand("openssl x509 -outform DER -in " + ShellWord(ZORV_TELEMETRY_ROOT_CERTIFICATE)));
    EXPECT_TRUE(CertificatePtr(OpenSSLLibrary::LoadCertificateDER(bytes, length)));
    EXPECT_EQ(OpenSSLLibrary::LoadCertificateDER(bytes, length - 1), nullptr);
}

} // namespace
} // namespace Zorv::Tolvik
