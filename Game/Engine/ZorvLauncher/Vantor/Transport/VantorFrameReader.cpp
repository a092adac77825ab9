#include "Vantor/Transport/VantorFrameReader.h"

#include "ZorvStandard/ByteReader.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

constexpr std::size_t kRestingSize = 16 * 1024;

} // namespace

VantorFrameReader::VantorFrameReader(Zorv::Socket socket) : mSocket(socket), mBuffer(kRestingSize) {}

bool VantorFrameReader::ReadHeader(VantorMessageHeader& header) {
    if (std::exchange(mTerminated, false))
        mBuffer[mBegin] = mCoveredByte;
    if (mBegin == mFilled) {
        mBegin = mFilled = 0;
        if (mBuffer.size() > kRestingSize)
            mBuffer = std::vector<char>(kRestingSize);
    }

    if (!Fill(sizeof header))
        return false;
    header = Zorv::ByteReader(&mBuffer[mBegin], mFilled - mBegin).Read<VantorMessageHeader>();
    mBegin += sizeof header;
    return true;
}

bool VantorFrameReader::ReadPayload(int32 length, const char*& payload) {
    payload = nullptr;
    if (length < 1)
        return true;
    if (!Fill(static_cast<std::size_t>(length)))
        return false;
    payload = &mBuffer[mBegin];
    mBegin += static_cast<std::size_t>(length);
    mCoveredByte = std::exchange(mBuffer[mBegin], '\0');
    mTerminated = true;
    return true;
}

bool VantorFrameReader::Fill(std::size_t count) {
    while (mFilled - mBegin < count) {
        if (mFilled + 1 == mBuffer.size())
            MakeRoom(count);
        uint_size received = 0;
        if (!mSocket.Read(&mBuffer[mFilled], static_cast<uint_size>(mBuffer.size() - 1 - mFilled),
                          received)) {
            mEnd = errno == ECONNRESET ? End::Reset : End::Failed;
            return false;
        }
        if (received == 0)
            return false;
        mFilled += received;
    }
    return true;
}

void VantorFrameReader::MakeRoom(std::size_t count) {
    if (mBegin == 0) {
        mBuffer.resize(std::min(2 * mBuffer.size(), count + 1));
        return;
    }
    mFilled -= mBegin;
    std::memmove(mBuffer.data(), &mBuffer[std::exchange(mBegin, 0)], mFilled);
}
