#pragma once

#include "ZorvPlatform/Descriptor.h"

#include <string>
#include <system_error>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Zorv::Testing {

/// Two connected, blocking descriptors: what goes into `writer` comes out of `reader`.
struct Channel {
    enum class Kind { Pipe, LocalSocket, TcpSocket };

    explicit Channel(Kind kind) {
        int ends[2] = {-1, -1};
        if (kind == Kind::Pipe)
            Require(pipe2(ends, O_CLOEXEC));
        else if (kind == Kind::LocalSocket)
            Require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
        else
            ConnectOverLoopback(ends);
        reader.Reset(ends[0]);
        writer.Reset(ends[1]);
    }

    void Send(std::string_view bytes) const { Require(Platform::WriteAll(writer.Get(), bytes) ? 0 : -1); }

    /// Waits for exactly `count` bytes, or the end of the stream.
    std::string Receive(std::size_t count) const {
        std::string bytes(count, '\0');
        std::size_t done = 0;
        for (ssize_t got = 1; got > 0 && done < count; done += got)
            got = Require(read(reader.Get(), bytes.data() + done, count - done));
        return bytes.substr(0, done);
    }

    Platform::UniqueDescriptor reader;
    Platform::UniqueDescriptor writer;

private:
    static ssize_t Require(ssize_t result) {
        return result >= 0 ? result : throw std::system_error(errno, std::generic_category(), "Channel");
    }

    static void ConnectOverLoopback(int (&ends)[2]) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto* const generic = reinterpret_cast<sockaddr*>(&address);
        socklen_t size = sizeof address;
        const Platform::UniqueDescriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        Require(bind(listener.Get(), generic, size));
        Require(listen(listener.Get(), 1));
        Require(getsockname(listener.Get(), generic, &size));
        ends[1] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Require(connect(ends[1], generic, size));
        ends[0] = static_cast<int>(Require(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
    }
};

} // namespace Zorv::Testing
