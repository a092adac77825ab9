#pragma once

#include "ZorvStandard/SystemHooks/Socket.h"
#include "ZorvStandard/SystemHooks/SyncObjects/EventMultiWaitable.h"

namespace Zorv {

/// One blocking call on a socket, running on a thread of its own. Its completion event is set exactly once:
/// when the call has returned, in success or not, or has been cancelled. The socket must stay open and the
/// buffer valid until then. Any thread may call any function.
class AsyncOperation {
public:
    /// Whether the call has succeeded; final once the event is set. `transferred`, which may be null, gets
    /// the number of bytes moved by a successful call and otherwise 0.
    static bool GetResult(AsyncOperation* op, uint_size* transferred);

    /// Ends the call, unless it is over, and returns when the thread is gone. A cancelled call counts as
    /// failed, although it may have moved bytes.
    static void Cancel(AsyncOperation* op);

    /// Gives up the caller's pointer. A call that still blocks goes on and sets its event in the end.
    static void Release(AsyncOperation* op);

protected:
    AsyncOperation() = default;
    ~AsyncOperation() = default;
};

// The caller releases the result. It is null, and the event stays as it is, when no thread can be started.

/// Waits, without limit, until the socket is readable.
[[nodiscard]] AsyncOperation* AsyncSelect(const Socket& socket,
                                          std::shared_ptr<EventMultiWaitable> completion);

/// One `read`. The end of the stream is a success with 0 bytes.
[[nodiscard]] AsyncOperation* AsyncRead(const Socket& socket, void* buffer, uint_size length,
                                        std::shared_ptr<EventMultiWaitable> completion);

/// One `write`. A peer that has closed makes it fail and raises no signal.
[[nodiscard]] AsyncOperation* AsyncWrite(const Socket& socket, const void* buffer, uint_size length,
                                         std::shared_ptr<EventMultiWaitable> completion);

} // namespace Zorv
