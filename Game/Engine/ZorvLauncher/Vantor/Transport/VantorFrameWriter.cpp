#include "Vantor/Transport/VantorFrameWriter.h"

#include "Vantor/Support/VantorLog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <utility>

namespace {

constexpr std::size_t kReplySize = sizeof(VantorMessageHeader);
constexpr std::array<VantorMessageHeader, 256> kReplies = {};

bool FailWrite() {
    return Vantor_FailSystemCall("VantorMessageAgent_WriteToSocketInternal", kVantorWarning,
                                 "Failed to send to socket.\n");
}

/// All pieces go into one call: as two small writes, the second would wait for the first's acknowledgement.
bool SendAll(const Zorv::Socket& socket, std::span<iovec> pieces) {
    while (!pieces.empty()) {
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = pieces.size();
        const ssize_t result = sendmsg(socket.GetDescriptor(), &message, MSG_NOSIGNAL);
        if (result < 0 && errno != EINTR)
            return false;

        auto sent = static_cast<std::size_t>(std::max<ssize_t>(result, 0));
        for (; !pieces.empty() && sent >= pieces.front().iov_len; pieces = pieces.subspan(1))
            sent -= pieces.front().iov_len;
        if (!pieces.empty())
            pieces.front() = {static_cast<char*>(pieces.front().iov_base) + sent,
                              pieces.front().iov_len - sent};
    }
    return true;
}

} // namespace

bool VantorFrameWriter::Write(const Zorv::Socket& socket, int messageType, std::string_view payload) {
    VantorMessageHeader header{.messageType = messageType,
                               .payloadLength = static_cast<int32>(payload.size())};
    iovec pieces[] = {{&header, sizeof header}, {const_cast<char*>(payload.data()), payload.size()}};
    const std::scoped_lock lock(mMutex);
    return (std::in_range<int32>(payload.size()) && WriteReplies(socket, 0) && SendAll(socket, pieces)) ||
           FailWrite();
}

bool VantorFrameWriter::TryReply(const Zorv::Socket& socket) {
    mReplyBytesOwed += kReplySize;
    const std::unique_lock lock(mMutex, std::try_to_lock);
    return lock && WriteReplies(socket, MSG_DONTWAIT);
}

void VantorFrameWriter::FlushReplies(const Zorv::Socket& socket) {
    if (mReplyBytesOwed == 0)
        return;
    const std::scoped_lock lock(mMutex);
    if (!WriteReplies(socket, 0)) {
        mReplyBytesOwed = 0;
        FailWrite();
    }
}

bool VantorFrameWriter::WriteReplies(const Zorv::Socket& socket, int flags) {
    // Only what is owed now: under a flood the debt would never reach 0, and the caller's message never go.
    for (uint64 owed = mReplyBytesOwed; owed > 0;) {
        const std::size_t offset = (kReplySize - owed % kReplySize) % kReplySize;
        const ssize_t sent =
            send(socket.GetDescriptor(), reinterpret_cast<const char*>(kReplies.data()) + offset,
                 std::min<uint64>(owed, sizeof kReplies - offset), flags | MSG_NOSIGNAL);
        if (sent >= 0) {
            owed -= static_cast<uint64>(sent);
            mReplyBytesOwed -= static_cast<uint64>(sent);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
