/*
 * Packs a buffer with one deflate call and unpacks buffers and files through an Inflater. Both
 * unpackers end in Conclude, which turns zlib's end-of-stream code into plain success and only
 * then replaces the capacity in destLength.
 */
#include "ZorvFileSystem/Compression/Gzip.h"

#include "ZorvFileSystem/Compression/Inflater.h"

#include <zlib.h>

namespace Zorv {
namespace {

constexpr int kMemoryLevel = 8;
constexpr uint_size kPieceSize = 1 << 20;

int Conclude(int result, const Inflater& inflater, uint32& destLength) {
    if (result != Z_STREAM_END)
        return result;
    destLength = inflater.GetProduced();
    return Z_OK;
}

} // namespace

int GzipBuffer(uint8* dest, uint32& destLength, const uint8* source, uint32 sourceLength) {
    z_stream stream{};
    const int started =
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, static_cast<int>(Inflater::Wrapper::Gzip),
                     kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (started != Z_OK)
        return started;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
    stream.next_out = dest;
    stream.avail_out = destLength;

    const int result = deflate(&stream, Z_FINISH);
    const int ended = deflateEnd(&stream);
    // With Z_FINISH, Z_OK means that output is still pending because dest is full, so it must not
    // pass for success.
    if (result != Z_STREAM_END)
        return result == Z_OK ? Z_BUF_ERROR : result;
    destLength = static_cast<uint32>(stream.total_out);
    return ended;
}

int GunzipBuffer(uint8* dest, uint32& destLength, const uint8* source, uint32 sourceLength) {
    Inflater inflater(Inflater::Wrapper::Gzip, dest, destLength);
    return Conclude(inflater.Feed({source, sourceLength}, true), inflater, destLength);
}

int InflateFile(File::IFile* file, uint8* dest, uint32& destLength) {
    const auto piece = std::make_unique_for_overwrite<uint8[]>(kPieceSize);
    Inflater inflater(Inflater::Wrapper::ZlibOrGzip, dest, destLength);
    int result = Z_OK;
    // Feed returns Z_OK only for a piece that is not the last, so the loop ends at the latest with
    // the piece that is empty or reaches the end of the file.
    while (result == Z_OK) {
        const uint_size length = file->Read(piece.get(), 1, kPieceSize);
        result = inflater.Feed({piece.get(), length}, length == 0 || file->Eof());
    }
    return Conclude(result, inflater, destLength);
}

} // namespace Zorv
