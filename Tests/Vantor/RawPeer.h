#pragma once

#include "Support/Loopback.h"
#include "Support/Processes.h"
#include "ZorvPlatform/SigpipeGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <netinet/tcp.h>
#include <unistd.h>

namespace Zorv::Testing {

/// Tests name message types by their numbers, since those are what a peer relies on.
struct Message {
    int type;
    std::string payload = {};

    bool operator==(const Message&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Message& message) {
        return out << message.type << " \"" << message.payload.substr(0, 400) << '"';
    }
};
using Messages = std::vector<Message>;

inline std::string Header(int size, int version, int type, int length) {
    std::string bytes;
    for (const int field : {size, version, type, length}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(field >> shift);
    }
    return bytes;
}

inline std::string Frame(int type, const std::string& payload = {}) {
    return Header(16, 1, type, static_cast<int>(payload.size())) + payload;
}

/// The other end of a connection, which shares no code with the library. No read waits for ever.
class RawPeer {
public:
    static constexpr int kReply = 5;

    explicit RawPeer(Platform::UniqueDescriptor socket) : mSocket(std::move(socket)) {
        SetOption(SOL_SOCKET, SO_RCVTIMEO, timeval{kPatienceMs / 1000, 0});
        SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
    }

    bool Write(std::string_view bytes) const {
        const Platform::SigpipeGuard noSignal;
        return Platform::WriteAll(mSocket.Get(), bytes);
    }

    /// Shorter when the connection ends first.
    std::string Read(std::size_t count) const {
        std::string bytes(count, '\0');
        std::size_t done = 0;
        for (ssize_t got = 0; done < count; done += got) {
            got = ReadSome(&bytes[done], count - done);
            if (got <= 0)
                break;
        }
        return bytes.substr(0, done);
    }

    bool Send(int type, const std::string& payload = {}) {
        mRepliesDue += type != kReply && type <= 40;
        return Write(Frame(type, payload));
    }

    std::optional<Message> Receive() {
        const std::string header = Read(16);
        if (header.size() < 16)
            return std::nullopt;
        EXPECT_EQ(header.substr(0, 8), Frame(0).substr(0, 8));
        const Message message{Field(header, 8), Read(Field(header, 12))};
        mRepliesDue -= message.type == kReply;
        return message;
    }

    /// Waits until the other end has handled all that Send sent, and returns what it has sent by then, but
    /// for replies. It tells by the reply to one more message, of a type that every handler ignores.
    Messages Settle() {
        Messages messages;
        for (Send(20); mRepliesDue > 0;) {
            const std::optional<Message> message = Receive();
            if (!message) {
                ADD_FAILURE() << mRepliesDue << " replies never came";
                break;
            }
            if (message->type != kReply)
                messages.push_back(*message);
        }
        return messages;
    }

    Messages Ask(int type, const std::string& payload = {}) {
        Send(type, payload);
        return Settle();
    }

    bool IsQuietFor(int milliseconds) const {
        pollfd entry{mSocket.Get(), POLLIN, 0};
        return Platform::Poll({&entry, 1}, Platform::Deadline(milliseconds)) == 0;
    }

    /// Skips what was sent, and returns whether the other end then closed the connection.
    bool SeesTheEnd() const {
        char skipped[65'536];
        ssize_t got = 1;
        while (got > 0)
            got = ReadSome(skipped, sizeof skipped);
        return got == 0 || errno == ECONNRESET;
    }

    void CloseSendingHalf() const { shutdown(mSocket.Get(), SHUT_WR); }
    void Close() { mSocket.Reset(); }
    void Reset() {
        SetOption(SOL_SOCKET, SO_LINGER, linger{1, 0});
        Close();
    }

private:
    /// A read with a timeout is interrupted even by the ignored signal of a child's end.
    ssize_t ReadSome(char* buffer, std::size_t size) const {
        return TEMP_FAILURE_RETRY(recv(mSocket.Get(), buffer, size, 0));
    }

    template <typename Value>
    void SetOption(int level, int name, Value value) const {
        Require(setsockopt(mSocket.Get(), level, name, &value, sizeof value));
    }

    static int Field(const std::string& header, int offset) {
        unsigned value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(header[offset + i]);
        return static_cast<int>(value);
    }

    Platform::UniqueDescriptor mSocket;
    int mRepliesDue = 0;
};

} // namespace Zorv::Testing
