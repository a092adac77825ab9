#pragma once

#include "ZorvStandard/Types.h"

#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

namespace Zorv {

/// A TCP socket over IPv4, as a plain value: copies name the same socket, and closing is explicit.
///
/// Addresses and ports are in host order. A false result leaves the reason in `errno`. No call raises
/// SIGPIPE or fails because a signal handler ran, and no program started later inherits the socket.
class Socket {
public:
    static constexpr int kInvalid = -1;

    Socket() = default;
    explicit Socket(int descriptor) : mDescriptor(descriptor) {}

    /// The socket library needs neither here. They return 0 and 1.
    static int Startup() { return 0; }
    static int Cleanup() { return 1; }

    /// The result is not valid on failure.
    static Socket CreateTCP();
    static Socket CreateTCPNonBlocking();

    int GetDescriptor() const { return mDescriptor; }
    bool IsValid() const { return mDescriptor != kInvalid; }
    bool IsConnected() const;
    bool operator==(const Socket&) const = default;

    /// Sets an option whose value is an `int`.
    bool SetOption(int level, int name, int value) const;

    bool Connect(uint32 ipv4, uint16 port) const;
    /// Also succeeds while earlier connections on that port linger.
    bool Bind(uint32 ipv4, uint16 port) const;
    bool Listen(int backlog) const;
    /// `address` is null or has room for a `sockaddr_in`. A failure leaves `out` untouched.
    bool Accept(Socket& out, sockaddr* address) const;
    bool Shutdown(int how) const;
    /// Afterwards this copy is not valid, whatever the result.
    bool Close();

    /// One transfer, which may be short; reading 0 bytes means that the peer has closed. A failure leaves
    /// the count untouched.
    bool Read(void* buffer, uint_size length, uint_size& bytesRead) const;
    bool Write(const void* buffer, uint_size length, uint_size& bytesWritten) const;

    /// Whether a Read or Accept would not block, waiting up to `timeoutMs` for that.
    bool WaitReadable(uint32 timeoutMs) const;

    /// Waits until a socket is ready and keeps only the ready ones, in their order. A timeout empties both
    /// lists; a failure does too and returns false.
    static bool Select(std::vector<Socket>& read, std::vector<Socket>& write, uint32 timeoutMs);

private:
    int mDescriptor = kInvalid;
};

/// Stores the first IPv4 address of `host`. Returns 0, the resolver's error code, or 1 when it has none.
int ResolveHostIPv4(sockaddr_in& out, const char* host, int port);

} // namespace Zorv
