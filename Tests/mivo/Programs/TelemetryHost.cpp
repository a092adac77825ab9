// Usage: TelemetryHost URL cleanup|exit [DELAY_MS [ROOT_CERTIFICATE]]
// Uses each part of the telemetry library through the shared library's exports. With "exit" it leaves out
// the clean-up: it returns from main while the sender thread of its first cluster waits for a batch and that
// of a second cluster posts one, since Shutdown(0) does not wait. The delay lets that post get under way.
// Over HTTPS it trusts the root certificate of the PEM file.

#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/Batching/Random.h"
#include "mivo/Http/CurlSender.h"
#include "mivo/Json.h"
#include "mivo/LogFormat.h"

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class HostLogger : public mivo::DefaultLogger {
public:
    ~HostLogger() override { std::puts("logger released"); }
    void LogWarning(const std::string& message) override { DefaultLogger::LogWarning("host: " + message); }
};

/// Never freed, since clusters only borrow it.
X509* LoadCertificate(const char* path) {
    BIO* file = BIO_new_file(path, "r");
    X509* certificate = file ? PEM_read_bio_X509(file, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(file);
    return certificate;
}

mivo::detail::TolvikCluster& ConnectedCluster(const mivo::TolvikConfig& config) {
    if (!mivo::InitializeTolvik(config))
        std::exit(1);
    auto& cluster = dynamic_cast<mivo::detail::TolvikCluster&>(*mivo::GetTolvikCluster());
    cluster.Connect();
    return cluster;
}

} // namespace

int main(int argc, char** argv) {
    using namespace mivo::detail;

    logError("no logger %1%", static_cast<const char*>("yet"));
    mivo::RegisterLogger(new HostLogger);
    logWarning("own %1%", std::string("logger"));

    mivo::TolvikConfig config;
    config.endpoint.url = argv[1];
    config.hostname = "h";
    config.application = "a";
    HttpRequest probe(argv[1]);
    if (argc > 4) {
        config.endpoint.certificates.push_back(LoadCertificate(argv[4]));
        probe.set_ignore_ssl_errors();
    }
    if (!http_init() || !http_send(probe))
        return 1;

    mivo::MivoEvent event("t");
    event.add("draw", random_real(2, 2));
    TolvikCluster& cluster = ConnectedCluster(config);
    cluster.Collect(event);
    cluster.pushBatch();
    while (cluster.getBatchesSent() + cluster.getBatchesDropped() == 0)
        std::this_thread::yield();

    if (argv[2] == std::string("cleanup")) {
        cluster.Shutdown(60'000);
        mivo::CleanupTolvik();
        http_cleanup();
    } else {
        // The first cluster stays unreachable and undeleted.
        TolvikCluster& second = ConnectedCluster(config);
        second.Collect(event);
        second.pushBatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(argc > 3 ? std::stoi(argv[3]) : 0));
        second.Shutdown(0);
    }
    logInfo(translate_event(event, "h", "a"));
    return dynamic_cast<CURLSender*>(CreateHTTPSender().get()) ? 0 : 1;
}
