#include "Support/Certificates.h"
#include "Support/LogCapture.h"
#include "Support/WebServer.h"
#include "ZorvTelemetry/RootCertificate.h"
#include "ZorvTelemetry/Tolvik.h"

#include <gtest/gtest.h>

namespace Zorv::Tolvik {
namespace {

uint8 gRootBytes[4096];

} // namespace

// The linker takes this in place of the library's. A DER reader stops at the end of the certificate.
constinit const std::span<const uint8> kBuiltInRootCertificate = gRootBytes;

namespace {

using namespace Testing;

TEST(TolvikBuiltInRoot, IsTrustedWhenAskedForAndReadable) {
    LogCapture log;
    CertificateAuthority authority;
    const WebServer server("", authority.Issue());
    const auto delivers = [&](bool useBuiltInCertificate) {
        Config config;
        config.url = server.Url();
        config.useBuiltInCertificate = useBuiltInCertificate;
        config.maxEventsPerBatch = 1;
        EXPECT_TRUE(Initialize(config));
        SendEvent({"t", {}});
        const mivo::MivoCluster* cluster = GetCluster();
        EXPECT_TRUE(Eventually([&] { return cluster->getBatchesSent() + cluster->getBatchesDropped() > 0; }));
        const bool sent = cluster->getBatchesSent() > 0;
        Shutdown(0);
        Cleanup();
        return sent;
    };

    EXPECT_FALSE(delivers(true));
    std::ranges::copy(ReadFile("authority.der"), gRootBytes);
    EXPECT_TRUE(delivers(true));
    EXPECT_FALSE(delivers(false));
}

} // namespace
} // namespace Zorv::Tolvik
