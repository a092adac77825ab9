// A stand-in for the user interface. It uses nothing of the library, only the protocol of Docs/Protocol.md.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// These numbers go over the wire and must match the launcher's. The fixed underlying type lets a
// Header hold a number that is not listed here, which Expect can then reject.
enum Type : std::int32_t {
    kStopped = 1,
    kClose = 3,
    kHeartbeat = 4,
    kReply = 5,
    kLaunched = 8,
    kConnectedToServer = 10,
    kChatToGame = 11,
    kChatFromGame = 12,
    kCreateVersion = 13,
    kInstallVersion = 14,
    kInstallProgress = 16,
    kInstalledVersions = 27,
    kLatestVersions = 36,
};

// Sent and received as raw memory: four 32-bit fields, 16 bytes without padding, in the machine's
// own byte order. `length` counts the payload alone.
struct Header {
    std::int32_t size = 16;
    std::int32_t version = 1;
    Type type = kReply;
    std::int32_t length = 0;
};

void Require(bool succeeded, const char* what) {
    if (!succeeded) {
        std::printf("client:   %s failed\n", what);
        std::exit(1);
    }
}

class Connection {
public:
    explicit Connection(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed socket call is caught here too, as connecting with descriptor -1 fails.
        Require(connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connecting");
    }

    void Send(Type type, const std::string& payload = {}) const {
        // The payload "1.1" gives a length of 3 and a frame of 19 bytes.
        const Header header{.type = type, .length = static_cast<std::int32_t>(payload.size())};
        const std::string frame =
            std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
        // MSG_NOSIGNAL turns a closed connection into an error for Require, where a signal would
        // end the process without a message. A partial send counts as a failure.
        Require(send(mSocket, frame.data(), frame.size(), MSG_NOSIGNAL) == std::ssize(frame), "sending");
    }

    /// The payload of the next message, which must be of that type. Replies and heartbeats do not count.
    std::string Expect(Type type) const {
        for (;;) {
            Header header;
            Read(&header, sizeof header);
            std::string payload(header.length, '\0');
            Read(payload.data(), payload.size());
            // Whatever is not a reply gets one, even if it is not the awaited message. Replies
            // themselves go unanswered, or the two sides would acknowledge each other without end.
            if (header.type != kReply)
                Send(kReply);
            if (header.type == type)
                return payload;
            // Any other message ends the program, so the calls in main must follow the order in
            // which the launcher sends.
            Require(header.type == kReply || header.type == kHeartbeat, "keeping in step");
        }
    }

    // The answer carries the type of the request. The plain reply that may come before it is
    // skipped by Expect.
    std::string Ask(Type type, const std::string& payload = {}) const {
        Send(type, payload);
        return Expect(type);
    }

private:
    void Read(void* buffer, std::size_t size) const {
        // TCP may deliver a message in pieces, so MSG_WAITALL waits for the full size. A shorter
        // count means that the connection ended or failed.
        Require(size == 0 || recv(mSocket, buffer, size, MSG_WAITALL) == static_cast<ssize_t>(size),
                "reading");
    }

    const int mSocket = socket(AF_INET, SOCK_STREAM, 0);
};

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The whole command line is one argument, and the port follows " -- ".
    const char* port = argc == 2 ? std::strstr(argv[1], " -- ") : nullptr;
    Require(port, "finding the port");
    // The offset skips the four characters of " -- ", so "x -- 5000" gives 5000.
    const Connection launcher(std::atoi(port + 4));
    std::puts("client:   connected");

    std::printf("client:   installed versions: %s\n", launcher.Ask(kInstalledVersions).c_str());
    std::printf("client:   latest versions: %s\n", launcher.Ask(kLatestVersions, "live").c_str());
    launcher.Send(kInstallVersion, "1.1");
    // A patcher that advances a quarter per request is asked four times, from "25%" to "100%". An
    // empty text means that no install is under way.
    for (std::string progress; progress != "100%";
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        progress = launcher.Ask(kInstallProgress);
        Require(!progress.empty(), "installing");
        std::printf("client:   installing 1.1: %s\n", progress.c_str());
    }
    std::printf("client:   installed versions: %s\n", launcher.Ask(kInstalledVersions).c_str());

    std::puts("client:   launching version 1.1");
    launcher.Send(kCreateVersion, "1.1 player-one");
    launcher.Expect(kLaunched);
    std::puts("client:   the game has launched");
    launcher.Expect(kConnectedToServer);
    std::puts("client:   the game has reached its server");

    std::printf("client:   chat from the game: %s\n", launcher.Expect(kChatFromGame).c_str());
    std::puts("client:   answering (the launcher reads it after the fixed 10 s wait of the game's launch)");
    launcher.Send(kChatToGame, "Yes. Good game!");
    launcher.Expect(kStopped);
    std::puts("client:   the game has stopped; closing");

    launcher.Send(kClose);
    // Waiting for a reply keeps the process, and so the socket, alive after the request to close.
    launcher.Expect(kReply);
}
