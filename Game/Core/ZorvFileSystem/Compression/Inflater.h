#pragma once

#include "ZorvStandard/Types.h"

#include <memory>
#include <span>

struct z_stream_s;

namespace Zorv {

/// Unpacks one deflate stream, given whole or in pieces, into a buffer that the caller owns.
class Inflater {
public:
    /// What is around the stream. The values are zlib's window bits.
    enum class Wrapper : int { None = -15, Zlib = 15, Gzip = 31, ZlibOrGzip = 47 };

    /// No deflate stream grows by more than this factor.
    static constexpr uint64 kMaxExpansion = 1032;

    Inflater(Wrapper wrapper, void* output, uint32 capacity);
    ~Inflater();

    /// Takes the next piece and returns a code of zlib: Z_STREAM_END when the stream is complete, Z_OK when
    /// it needs another piece, Z_BUF_ERROR when the output is full, and Z_DATA_ERROR when it is corrupt, or
    /// incomplete after the last piece.
    int Feed(std::span<const uint8> piece, bool isLast);

    uint32 GetConsumed() const;
    uint32 GetProduced() const;

private:
    const std::unique_ptr<z_stream_s> mStream;
    const int mInitResult;
};

} // namespace Zorv
