#pragma once

#include "mivo/Config.h"
#include "mivo/mivo_interface.h"

namespace mivo {

/// Collects events into batches, which a thread of its own posts. Its life runs one way: Connect, collect,
/// then Shutdown or Kill.
///
/// Call it from one thread at a time. Standard exceptions are logged and do not reach the caller.
///
/// A child forked without exec while the sender ran has no sender. There the cluster is inactive, and Kill,
/// Shutdown and deletion return at once; the few objects that the parent's sender used are left behind. A
/// host that forks from a logger call on the sender thread finds that thread's copy in the child: it returns
/// from the call, posts nothing and ends, and since it is the child's only thread, the child exits with it
/// (status 0, exit handlers run) unless the host's code there does not return. A child of a host that uses
/// TLS ends with _exit, or execs: OpenSSL's own exit handler may wait for ever on a lock that a thread of the
/// parent held at the fork. For the same reason, the sender of a cluster of the child's own may wait for ever
/// in its first TLS handshake, and that cluster's deletion with it, when the fork came during a handshake of
/// the parent's, above all its first: OpenSSL fills its caches then, under locks that the child finds taken.
class MIVO_EXPORT MivoCluster {
public:
    /// Loses what has not been sent and waits for the sender thread. A post in progress is broken off, which
    /// takes up to about a second.
    virtual ~MivoCluster();

    /// Whether events are being collected.
    virtual bool IsActive() const = 0;
    /// Adds the event to the open batch and never waits for the network. False when the cluster is not
    /// active, or when the event is too large for any batch.
    virtual bool Collect(const MivoEvent& event) = 0;
    /// Closes the open batch once the flush interval has passed. There is no timer: call this now and then.
    virtual void Update() = 0;

    /// Starts the sender thread and returns IsActive. A second call only adds a warning. When the process
    /// exits, the thread is stopped and waited for as by the destructor, before OpenSSL and all else that was
    /// there before this call is cleaned up. Once that has begun, no thread starts.
    virtual bool Connect() = 0;
    /// Ends collecting, gives the sender up to that long to post what there is, and kills it if it was still
    /// running at the call. A retry that is waiting for its turn is made at once.
    virtual void Shutdown(unsigned long long milliseconds) = 0;
    /// Ends collecting and returns at once. The sender starts no further attempt. Killing it twice is logged
    /// as an error.
    virtual void Kill() = 0;

    /// Every closed batch, also one that found the queue full.
    virtual std::uint32_t getBatchesQueued() const = 0;
    virtual std::uint32_t getBatchesSent() const = 0;
    /// Grows with each failed attempt, whether or not a later one succeeds.
    virtual std::uint32_t getBatchesDropped() const = 0;
    virtual std::uint32_t getEventsCollected() const = 0;
    virtual std::uint32_t getEventsSent() const = 0;
    /// Grows by a batch's events with each failed attempt.
    virtual std::uint32_t getEventsDropped() const = 0;
};

// The process-wide cluster, for one thread at a time.

/// Makes sure of a logger and creates the cluster, not yet connected. False when the configuration is not
/// enabled, or after a logged failure. An earlier cluster is let go of as it is, neither stopped nor deleted.
MIVO_EXPORT bool InitializeTolvik(const TolvikConfig& config);
/// Deletes the cluster and returns to the default logger. A cluster that is still active gets a warning and
/// ten seconds to shut down. A process may exit without it, losing what was not sent.
MIVO_EXPORT void CleanupTolvik();
/// Null when there is none.
MIVO_EXPORT MivoCluster* GetTolvikCluster();

} // namespace mivo
