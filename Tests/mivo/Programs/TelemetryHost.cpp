// Usage: TelemetryHost URL cleanup|exit
// Uses each part of the telemetry library through the shared library's exports. With "exit" it returns from
// main while the sender thread still runs.

#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/Batching/Random.h"
#include "mivo/Http/CurlSender.h"
#include "mivo/Json.h"
#include "mivo/LogFormat.h"

#include <cstdio>

namespace {

class HostLogger : public mivo::DefaultLogger {
public:
    ~HostLogger() override { std::puts("logger released"); }
    void LogWarning(const std::string& message) override { DefaultLogger::LogWarning("host: " + message); }
};

} // namespace

int main(int, char** argv) {
    using namespace mivo::detail;

    logError("no logger %1%", static_cast<const char*>("yet"));
    mivo::RegisterLogger(new HostLogger);
    logWarning("own %1%", std::string("logger"));

    mivo::TolvikConfig config;
    config.endpoint.url = argv[1];
    config.hostname = "h";
    config.application = "a";
    if (!http_init() || !http_send(HttpRequest(argv[1])) || !mivo::InitializeTolvik(config))
        return 1;

    mivo::MivoEvent event("t");
    event.add("draw", random_real(2, 2));
    auto& cluster = dynamic_cast<TolvikCluster&>(*mivo::GetTolvikCluster());
    cluster.Connect();
    cluster.Collect(event);
    cluster.pushBatch();
    while (cluster.getBatchesSent() + cluster.getBatchesDropped() == 0)
        std::this_thread::yield();

    if (argv[2] == std::string("cleanup")) {
        cluster.Shutdown(60'000);
        mivo::CleanupTolvik();
        http_cleanup();
    }
    logInfo(translate_event(event, "h", "a"));
    return dynamic_cast<CURLSender*>(CreateHTTPSender().get()) ? 0 : 1;
}
