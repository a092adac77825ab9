#pragma once

#include "Vantor/Transport/VantorMessage.h"
#include "ZorvStandard/SystemHooks/Socket.h"

#include <vector>

/// Cuts the bytes of a connection into headers and payloads, for one thread.
///
/// Its buffer grows with the bytes that really arrive, whatever length a header claims.
class VantorFrameReader {
public:
    enum class End { Closed, Reset, Failed };

    explicit VantorFrameReader(Zorv::Socket socket);

    /// Blocks until the header is whole. False when the connection has ended.
    bool ReadHeader(VantorMessageHeader& header);

    /// Blocks until `length` bytes are there and gives them terminated, until the next read; null for a
    /// length below 1. False when the connection has ended. Throws `std::bad_alloc` when they do not fit in
    /// memory.
    bool ReadPayload(int32 length, const char*& payload);

    /// Why a read returned false.
    End GetEnd() const { return mEnd; }

private:
    bool Fill(std::size_t count);
    void MakeRoom(std::size_t count);

    Zorv::Socket mSocket;
    std::vector<char> mBuffer; ///< Its last byte is kept free for a terminator.
    std::size_t mBegin = 0;    ///< The first byte not yet given out.
    std::size_t mFilled = 0;
    bool mTerminated = false; ///< Whether a payload's terminator lies on the byte at mBegin...
    char mCoveredByte = 0;    ///< ...which is this one.
    End mEnd = End::Closed;
};
