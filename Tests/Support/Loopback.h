#pragma once

#include "ZorvPlatform/Descriptor.h"

#include <system_error>

#include <netinet/in.h>
#include <sys/socket.h>

namespace Zorv::Testing {

/// Passes on the result of a system call, or throws when that failed.
template <typename Result>
Result Require(Result result) {
    return result >= 0 ? result : throw std::system_error(errno, std::generic_category());
}

/// A free port of 127.0.0.1. While this object lives the system gives it to nobody else, yet the code under
/// test can listen on it, unless Listen was called.
class LoopbackPort {
public:
    LoopbackPort() {
        const int on = 1;
        socklen_t size = sizeof mAddress;
        mAddress.sin_family = AF_INET;
        mAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Require(setsockopt(mSocket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
        Require(bind(mSocket.Get(), reinterpret_cast<sockaddr*>(&mAddress), size));
        Require(getsockname(mSocket.Get(), reinterpret_cast<sockaddr*>(&mAddress), &size));
    }

    int Number() const { return ntohs(mAddress.sin_port); }

    void Listen() const { Require(listen(mSocket.Get(), SOMAXCONN)); }

    Platform::UniqueDescriptor Accept() const {
        return Platform::UniqueDescriptor(Require(accept4(mSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
    }

    Platform::UniqueDescriptor Connect() const {
        Platform::UniqueDescriptor client = NewSocket();
        Require(connect(client.Get(), reinterpret_cast<const sockaddr*>(&mAddress), sizeof mAddress));
        return client;
    }

private:
    static Platform::UniqueDescriptor NewSocket() {
        return Platform::UniqueDescriptor(Require(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)));
    }

    Platform::UniqueDescriptor mSocket = NewSocket();
    sockaddr_in mAddress{};
};

} // namespace Zorv::Testing
