#pragma once

#include "Vantor/Transport/VantorMessage.h"
#include "ZorvStandard/SystemHooks/Socket.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <atomic>
#include <string_view>

/// Puts whole messages on one connection, from any thread. Failures are logged.
///
/// Replies are only counted until they can be written. If a reader waited to write one, two ends that flood
/// each other would both stop reading, for good.
class VantorFrameWriter {
public:
    /// Writes the replies owed and then the message, blocking for as long as that takes.
    bool Write(const Zorv::Socket& socket, int messageType, std::string_view payload);

    /// Owes one more reply and writes what it can without blocking. False when FlushReplies is due.
    bool TryReply(const Zorv::Socket& socket);
    /// Writes the replies owed, blocking for as long as that takes.
    void FlushReplies(const Zorv::Socket& socket);

private:
    /// The caller holds mMutex.
    bool WriteReplies(const Zorv::Socket& socket, int flags);

    Zorv::Mutex mMutex; ///< Held while bytes are written.
    /// Not a multiple of the header's size while a reply is half written. It shrinks only under mMutex.
    std::atomic<uint64> mReplyBytesOwed = 0;
};
