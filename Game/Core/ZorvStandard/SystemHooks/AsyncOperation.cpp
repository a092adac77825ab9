#include "ZorvStandard/SystemHooks/AsyncOperation.h"

#include "ZorvPlatform/RetryInterrupted.h"
#include "ZorvPlatform/Threads.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <poll.h>
#include <unistd.h>

namespace Zorv {
namespace {

constexpr ssize_t kFailed = -1;

struct Request {
    /// Returns the bytes moved or kFailed. A cancellation unwinds through it.
    ssize_t (*call)(Request&);
    pollfd socket;
    void* destination = nullptr;
    const void* source = nullptr;
    uint_size length = 0;
};

ssize_t CallPoll(Request& request) {
    // `poll` passes over a negative descriptor, and would then wait for ever.
    errno = EBADF;
    const bool isReadable =
        request.socket.fd >= 0 && poll(&request.socket, 1, -1) == 1 && !(request.socket.revents & POLLNVAL);
    return isReadable ? 0 : kFailed;
}

ssize_t CallRead(Request& request) {
    return read(request.socket.fd, request.destination, request.length);
}

ssize_t CallWrite(Request& request) {
    // SIGPIPE is blocked on our threads, and one that is pending ends with the thread.
    return write(request.socket.fd, request.source, request.length);
}

/// Shared by the caller and the thread; whichever lets go last frees it.
class Operation final : public AsyncOperation {
public:
    static Operation* Start(const Request& request, std::shared_ptr<EventMultiWaitable> completion) {
        std::unique_ptr<Operation> operation(new Operation(request, std::move(completion)));
        pthread_t thread{};
        if (Platform::StartThread(thread, Run, operation.get()) != 0)
            return nullptr;
        operation->mThread = thread;
        return operation.release();
    }

    ~Operation() {
        if (!mThread)
            return;
        const Platform::CancellationGuard noCancellation;
        if (pthread_equal(*mThread, pthread_self()))
            pthread_detach(*mThread);
        else
            pthread_join(*mThread, nullptr);
    }

    ssize_t GetResult() const { return mResult; }

    void Cancel() {
        // A reference of our own: whoever is woken by the event may release the caller's at once.
        ++mReferences;
        StopThread();
        DropReference();
    }

    void DropReference() {
        if (--mReferences == 0)
            delete this;
    }

private:
    Operation(const Request& request, std::shared_ptr<EventMultiWaitable> completion)
        : mRequest(request), mCompletion(std::move(completion)) {}

    static void* Run(void* argument) {
        auto* operation = static_cast<Operation*>(argument);
        Request& request = operation->mRequest;
        const ssize_t result = Platform::RetryInterrupted([&] { return request.call(request); });

        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
        operation->Complete(result);
        operation->DropReference();
        return nullptr;
    }

    void StopThread() {
        const Platform::CancellationGuard noCancellation;
        const std::scoped_lock lock(mStopMutex);
        if (!mThread)
            return;
        pthread_cancel(*mThread);
        pthread_join(*mThread, nullptr);
        mThread.reset();
        if (!mIsDone) {
            Complete(kFailed);
            --mReferences; // The thread's.
        }
    }

    void Complete(ssize_t result) {
        mResult = result;
        mIsDone = true;
        if (mCompletion)
            mCompletion->Set();
    }

    Request mRequest;
    const std::shared_ptr<EventMultiWaitable> mCompletion;
    std::atomic<ssize_t> mResult = kFailed;
    std::atomic<uint32> mReferences = 2;
    bool mIsDone = false; ///< The thread's until it has been joined.
    Mutex mStopMutex;
    std::optional<pthread_t> mThread; ///< Empty once joined. Guarded by mStopMutex.
};

pollfd PollEntryOf(const Socket& socket) {
    return {socket.GetDescriptor(), POLLIN, 0};
}

} // namespace

bool AsyncOperation::GetResult(AsyncOperation* op, uint_size* transferred) {
    const ssize_t result = op ? static_cast<Operation*>(op)->GetResult() : kFailed;
    if (transferred)
        *transferred = static_cast<uint_size>(std::max<ssize_t>(result, 0));
    return result != kFailed;
}

void AsyncOperation::Cancel(AsyncOperation* op) {
    if (op)
        static_cast<Operation*>(op)->Cancel();
}

void AsyncOperation::Release(AsyncOperation* op) {
    if (op)
        static_cast<Operation*>(op)->DropReference();
}

AsyncOperation* AsyncSelect(const Socket& socket, std::shared_ptr<EventMultiWaitable> completion) {
    return Operation::Start({.call = CallPoll, .socket = PollEntryOf(socket)}, std::move(completion));
}

AsyncOperation* AsyncRead(const Socket& socket, void* buffer, uint_size length,
                          std::shared_ptr<EventMultiWaitable> completion) {
    return Operation::Start(
        {.call = CallRead, .socket = PollEntryOf(socket), .destination = buffer, .length = length},
        std::move(completion));
}

AsyncOperation* AsyncWrite(const Socket& socket, const void* buffer, uint_size length,
                           std::shared_ptr<EventMultiWaitable> completion) {
    return Operation::Start(
        {.call = CallWrite, .socket = PollEntryOf(socket), .source = buffer, .length = length},
        std::move(completion));
}

} // namespace Zorv
