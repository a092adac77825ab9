// Usage: TelemetryHost URL cleanup|exit|first [DELAY_MS [ROOT_CERTIFICATE]]
// Uses each part of the telemetry library through the shared library's exports. With "exit" it leaves out
// the clean-up: it returns from main while the sender thread of its first cluster waits for a batch and that
// of a second cluster posts one, since Shutdown(0) does not wait. The delay lets that post get under way. An
// exit handler then tries to connect a third. Over HTTPS it trusts the root certificate of the PEM file.
// With "first", nothing sets OpenSSL up before the cluster connects: it trusts nothing of its own, retries
// at once, and returns from main after the delay, inside one of its connections.

#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/Batching/Random.h"
#include "mivo/Http/CurlSender.h"
#include "mivo/Json.h"
#include "mivo/LogFormat.h"

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

class HostLogger : public mivo::DefaultLogger {
public:
    ~HostLogger() override { std::puts("logger released"); }
    void LogWarning(const std::string& message) override { DefaultLogger::LogWarning("host: " + message); }
};

X509* LoadCertificate(const char* path) {
    BIO* file = BIO_new_file(path, "r");
    X509* certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    return certificate;
}

mivo::TolvikConfig gConfig;

/// Registered before any sender starts, so it runs after they are stopped.
void ConnectAtExit() {
    mivo::InitializeTolvik(gConfig);
    std::printf("connected at exit: %d\n", mivo::GetTolvikCluster()->Connect());
}

/// Only so that a leak checker finds the clusters that are never deleted.
mivo::MivoCluster* gClusters[2];

mivo::detail::TolvikCluster& ConnectedCluster(int number) {
    if (!mivo::InitializeTolvik(gConfig))
        std::exit(1);
    gClusters[number] = mivo::GetTolvikCluster();
    auto& cluster = dynamic_cast<mivo::detail::TolvikCluster&>(*gClusters[number]);
    cluster.Connect();
    return cluster;
}

} // namespace

int main(int argc, char** argv) {
    using namespace mivo::detail;

    logError("no logger %1%", static_cast<const char*>("yet"));
    mivo::RegisterLogger(new HostLogger);
    logWarning("own %1%", std::string("logger"));

    gConfig.endpoint.url = argv[1];
    gConfig.hostname = "h";
    gConfig.application = "a";
    const int delayMs = argc > 3 ? std::stoi(argv[3]) : 0;
    if (argv[2] == std::string("first")) {
        gConfig.sendAttempts = 1'000'000;
        gConfig.sendRetryMinMs = gConfig.sendRetryMaxMs = 0;
        TolvikCluster& cluster = ConnectedCluster(0);
        cluster.Collect(mivo::MivoEvent("t"));
        cluster.pushBatch();
        while (cluster.getBatchesDropped() == 0)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return 0;
    }
    HttpRequest probe(argv[1]);
    if (argc > 4) {
        gConfig.endpoint.certificates.push_back(LoadCertificate(argv[4]));
        probe.set_ignore_ssl_errors();
    }
    if (!http_init() || !http_send(probe))
        return 1;

    const bool cleansUp = argv[2] == std::string("cleanup");
    if (!cleansUp)
        std::atexit(ConnectAtExit);

    mivo::MivoEvent event("t");
    event.add("draw", random_real(2, 2));
    TolvikCluster& cluster = ConnectedCluster(0);
    cluster.Collect(event);
    cluster.pushBatch();
    while (cluster.getBatchesSent() + cluster.getBatchesDropped() == 0)
        std::this_thread::yield();

    if (cleansUp) {
        cluster.Shutdown(60'000);
        mivo::CleanupTolvik();
        http_cleanup();
        // No cluster borrows it any more.
        for (X509* certificate : std::exchange(gConfig.endpoint.certificates, {}))
            X509_free(certificate);
    } else {
        // The first cluster is neither shut down nor deleted.
        TolvikCluster& second = ConnectedCluster(1);
        second.Collect(event);
        second.pushBatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        second.Shutdown(0);
    }
    logInfo(translate_event(event, "h", "a"));
    return dynamic_cast<CURLSender*>(CreateHTTPSender().get()) ? 0 : 1;
}
