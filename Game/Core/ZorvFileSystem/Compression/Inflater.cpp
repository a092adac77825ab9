/*
 * Wraps zlib's inflate so that a stream can arrive in pieces while its output goes to one fixed
 * buffer. A failed initialization is kept and returned by each Feed.
 */
#include "ZorvFileSystem/Compression/Inflater.h"

#include <zlib.h>

namespace Zorv {

Inflater::Inflater(Wrapper wrapper, void* output, uint32 capacity)
    : mStream(std::make_unique<z_stream>()),
      mInitResult(inflateInit2(mStream.get(), static_cast<int>(wrapper))) {
    mStream->next_out = static_cast<Bytef*>(output);
    mStream->avail_out = capacity;
}

Inflater::~Inflater() {
    inflateEnd(mStream.get());
}

int Inflater::Feed(std::span<const uint8> piece, bool isLast) {
    if (mInitResult != Z_OK)
        return mInitResult;
    mStream->next_in = const_cast<Bytef*>(piece.data());
    mStream->avail_in = static_cast<uInt>(piece.size());

    const int result = inflate(mStream.get(), isLast ? Z_FINISH : Z_NO_FLUSH);
    if (result == Z_NEED_DICT)
        return Z_DATA_ERROR;
    if (result != Z_OK && result != Z_BUF_ERROR)
        return result;
    // Input is left over here only when there is no more room for output. The next call would
    // replace next_in and lose these bytes, so the caller must not go on.
    if (mStream->avail_in > 0)
        return Z_BUF_ERROR;
    return isLast ? Z_DATA_ERROR : Z_OK;
}

uint32 Inflater::GetConsumed() const {
    return static_cast<uint32>(mStream->total_in);
}

uint32 Inflater::GetProduced() const {
    return static_cast<uint32>(mStream->total_out);
}

} // namespace Zorv
