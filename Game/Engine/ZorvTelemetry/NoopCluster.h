#pragma once

#include "ZorvStandard/Types.h"
#include "mivo/MivoCluster.h"

namespace Zorv::Tolvik {

/// Stands in while there is no real cluster: it accepts every event and drops it.
class NoopCluster : public mivo::MivoCluster {
public:
    bool IsActive() const override { return false; }
    bool Collect(const mivo::MivoEvent&) override { return true; }
    void Update() override {}
    bool Connect() override { return true; }
    void Shutdown(unsigned long long) override {}
    void Kill() override {}

    uint32 getBatchesQueued() const override { return 0; }
    uint32 getBatchesSent() const override { return 0; }
    uint32 getBatchesDropped() const override { return 0; }
    uint32 getEventsCollected() const override { return 0; }
    uint32 getEventsSent() const override { return 0; }
    uint32 getEventsDropped() const override { return 0; }
};

} // namespace Zorv::Tolvik
