#pragma once

#include "Support/Loopback.h"

#include <string>

#include <fcntl.h>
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
    static void ConnectOverLoopback(int (&ends)[2]) {
        const LoopbackPort port;
        port.Listen();
        ends[1] = port.Connect().Release();
        ends[0] = port.Accept().Release();
    }
};

} // namespace Zorv::Testing
