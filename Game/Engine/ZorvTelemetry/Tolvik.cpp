#include "ZorvTelemetry/Tolvik.h"

#include "ZorvCrypto/OpenSSLLibrary.h"
#include "ZorvLogging/Log.h"
#include "ZorvTelemetry/Logger.h"
#include "ZorvTelemetry/NoopCluster.h"
#include "ZorvTelemetry/RootCertificate.h"

namespace Zorv::Tolvik {
namespace {

constinit bool gEnabled = true;

/// Owned. Not a smart pointer, so that a host's exit handlers can still send events and clean up.
constinit NoopCluster* gNoopCluster = nullptr;

/// Never freed, since clusters only borrow it. Null when it cannot be parsed.
X509* BuiltInRoot() {
    static X509* certificate = nullptr;
    if (!certificate) {
        certificate = OpenSSLLibrary::LoadCertificateDER(kBuiltInRootCertificate.data(),
                                                         std::ssize(kBuiltInRootCertificate));
    }
    return certificate;
}

} // namespace

bool Initialize(const Config& config) {
    mivo::TolvikConfig mivoConfig;
    ToMivoConfig(mivoConfig, config);
    if (X509* root = config.useBuiltInCertificate ? BuiltInRoot() : nullptr)
        mivoConfig.endpoint.certificates.push_back(root);

    if (!gNoopCluster)
        gNoopCluster = new NoopCluster;
    mivo::RegisterLogger(new Logger);

    if (!gEnabled || !mivo::InitializeTolvik(mivoConfig))
        return false;
    GetCluster()->Connect();
    return true;
}

bool IsInitialized() {
    return GetCluster() != nullptr;
}

bool SendEvent(const Event& event) {
    mivo::MivoCluster* cluster = GetCluster();
    if (!cluster)
        return false;
    mivo::MivoEvent mivoEvent(event.tableName);
    for (const auto& [key, value] : event.pairs)
        mivoEvent.add(key, value);
    return cluster->Collect(mivoEvent);
}

void Update() {
    if (mivo::MivoCluster* cluster = GetCluster(); cluster && cluster->IsActive())
        cluster->Update();
}

void Shutdown(unsigned long long milliseconds) {
    if (mivo::MivoCluster* cluster = GetCluster())
        cluster->Shutdown(milliseconds);
}

void Cleanup() {
    delete std::exchange(gNoopCluster, nullptr);
    mivo::CleanupTolvik();
    mivo::CleanupLogger();
}

bool IsEnabled() {
    return gEnabled;
}

void Enable() {
    gEnabled = true;
}

void Disable() {
    gEnabled = false;
}

mivo::MivoCluster* GetCluster() {
    mivo::MivoCluster* cluster = mivo::GetTolvikCluster();
    if (!cluster)
        return gNoopCluster;
    if (gEnabled)
        return cluster;

    Log(kLogWarn, kLogGroupDBG, "Service being disabled via runtime configuration\n");
    cluster->Kill();
    Cleanup();
    return nullptr;
}

} // namespace Zorv::Tolvik
