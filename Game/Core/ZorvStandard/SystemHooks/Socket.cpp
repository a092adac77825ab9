#include "ZorvStandard/SystemHooks/Socket.h"

#include "ZorvPlatform/Descriptor.h"
#include "ZorvPlatform/RetryInterrupted.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <netdb.h>
#include <unistd.h>

namespace Zorv {
namespace {

using Platform::RetryInterrupted;

sockaddr_in MakeAddress(uint32 ipv4, uint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ipv4);
    address.sin_port = htons(port);
    return address;
}

bool StoreCount(ssize_t result, uint_size& count) {
    if (result >= 0)
        count = static_cast<uint_size>(result);
    return result >= 0;
}

} // namespace

Socket Socket::CreateTCP() {
    return Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

Socket Socket::CreateTCPNonBlocking() {
    return Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
}

bool Socket::IsConnected() const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    return IsValid() && getpeername(mDescriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

bool Socket::SetOption(int level, int name, int value) const {
    return setsockopt(mDescriptor, level, name, &value, sizeof value) == 0;
}

bool Socket::Connect(uint32 ipv4, uint16 port) const {
    const sockaddr_in address = MakeAddress(ipv4, port);
    return RetryInterrupted([&] {
               return connect(mDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
           }) == 0;
}

bool Socket::Bind(uint32 ipv4, uint16 port) const {
    SetOption(SOL_SOCKET, SO_REUSEADDR, 1);
    const sockaddr_in address = MakeAddress(ipv4, port);
    return bind(mDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Socket::Listen(int backlog) const {
    return listen(mDescriptor, backlog) == 0;
}

bool Socket::Accept(Socket& out, sockaddr* address) const {
    socklen_t length = sizeof(sockaddr_in);
    const Socket accepted(RetryInterrupted(
        [&] { return accept4(mDescriptor, address, address ? &length : nullptr, SOCK_CLOEXEC); }));
    if (accepted.IsValid())
        out = accepted;
    return accepted.IsValid();
}

bool Socket::Shutdown(int how) const {
    return shutdown(mDescriptor, how) == 0;
}

bool Socket::Close() {
    return close(std::exchange(mDescriptor, kInvalid)) == 0;
}

bool Socket::Read(void* buffer, uint_size length, uint_size& bytesRead) const {
    return StoreCount(RetryInterrupted([&] { return recv(mDescriptor, buffer, length, 0); }), bytesRead);
}

bool Socket::Write(const void* buffer, uint_size length, uint_size& bytesWritten) const {
    return StoreCount(RetryInterrupted([&] { return send(mDescriptor, buffer, length, MSG_NOSIGNAL); }),
                      bytesWritten);
}

bool Socket::WaitReadable(uint32 timeoutMs) const {
    pollfd entry{mDescriptor, POLLIN, 0};
    return IsValid() && Platform::Poll({&entry, 1}, Platform::Deadline(timeoutMs)) > 0 &&
           !(entry.revents & POLLNVAL);
}

bool Socket::Select(std::vector<Socket>& read, std::vector<Socket>& write, uint32 timeoutMs) {
    std::vector<pollfd> entries;
    for (const Socket& socket : read)
        entries.push_back({socket.mDescriptor, POLLIN, 0});
    for (const Socket& socket : write)
        entries.push_back({socket.mDescriptor, POLLOUT, 0});
    read.clear();
    write.clear();

    const auto anyIsBad = [&] {
        return std::any_of(entries.begin(), entries.end(),
                           [](const pollfd& entry) { return entry.fd < 0 || entry.revents & POLLNVAL; });
    };
    if (!anyIsBad() && Platform::Poll(entries, Platform::Deadline(timeoutMs)) < 0)
        return false;
    if (anyIsBad()) {
        errno = EBADF;
        return false;
    }
    for (const pollfd& entry : entries) {
        if (entry.revents != 0)
            (entry.events == POLLIN ? read : write).emplace_back(entry.fd);
    }
    return true;
}

int ResolveHostIPv4(sockaddr_in& out, const char* host, int port) {
    // Empty hints, not null: for null the resolver leaves out the address families that no network
    // interface has, so that even "127.0.0.1" fails on a machine that is online through IPv6 only.
    const addrinfo hints{};
    addrinfo* first = nullptr;
    if (const int error = getaddrinfo(host, std::to_string(port).c_str(), &hints, &first))
        return error;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(first, freeaddrinfo);
    for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            std::memcpy(&out, entry->ai_addr, sizeof out);
            return 0;
        }
    }
    return 1;
}

} // namespace Zorv
