#pragma once

#include "ZorvTelemetry/Config.h"
#include "mivo/MivoCluster.h"

#include <utility>

// The engine's telemetry, for one thread at a time: Initialize, then SendEvent at will and Update now and
// then, and at the end Shutdown and Cleanup. Problems go to the engine log.

namespace Zorv::Tolvik {

struct Event {
    std::string tableName;
    /// Keys and values. Of a key given twice, the first value counts.
    std::vector<std::pair<std::string, std::string>> pairs;
};

/// Starts the sender. False when the switch is off, the configuration is not enabled or there is no memory;
/// events are then accepted and dropped. Call Cleanup before initializing again.
bool Initialize(const Config& config);
/// Whether GetCluster gives a cluster, real or not.
bool IsInitialized();

/// Never waits for the network. False without a cluster, and when the cluster refuses the event.
bool SendEvent(const Event& event);
/// Sends the events that have waited for the flush interval.
void Update();

/// Ends collecting and waits up to that long for the remaining events to be sent.
void Shutdown(unsigned long long milliseconds);
/// Undoes Initialize, as mivo::CleanupTolvik describes.
void Cleanup();

/// The run-time switch, on at first. Once it is off, the next Update or GetCluster drops all unsent events
/// and cleans up; after that, Enable brings nothing back without a new Initialize.
bool IsEnabled();
void Enable();
void Disable();

/// The cluster that takes events: the real one, else the NoopCluster of Initialize, else null. It obeys the
/// switch first. SendEvent, Shutdown and IsInitialized all begin with it.
mivo::MivoCluster* GetCluster();

} // namespace Zorv::Tolvik
