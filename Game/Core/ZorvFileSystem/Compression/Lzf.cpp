/*
 * Wraps liblzf, whose result of 0 stands for failure, and adds a form that stores the unpacked
 * size in front so that a reader can size its buffer.
 */
#include "ZorvFileSystem/Compression/Lzf.h"

#include "ZorvStandard/ByteReader.h"

#include <liblzf/lzf.h>

#include <utility>

namespace Zorv {
namespace {

constexpr uint32 kPrefixSize = sizeof(uint32);

} // namespace

bool LzfCompress(void* dest, uint32& destLength, const void* source, uint32 sourceLength) {
    destLength = lzf_compress(source, sourceLength, dest, destLength);
    return destLength != 0;
}

bool LzfDecompress(void* dest, uint32& destLength, const void* source, uint32 sourceLength) {
    // liblzf reads the first byte before it looks at the length.
    destLength = sourceLength > 0 ? lzf_decompress(source, sourceLength, dest, destLength) : 0;
    return destLength != 0;
}

bool LzfCompressWithSize(void* dest, uint32& destLength, const void* source, uint32 sourceLength) {
    // Setting the length to 0 first lets each failure below return without touching it again.
    const uint32 capacity = std::exchange(destLength, 0);
    if (capacity < kPrefixSize)
        return false;
    std::memcpy(dest, &sourceLength, kPrefixSize);
    uint32 length = capacity - kPrefixSize;
    if (!LzfCompress(static_cast<uint8*>(dest) + kPrefixSize, length, source, sourceLength))
        return false;
    destLength = kPrefixSize + length;
    return true;
}

bool LzfDecompressWithSize(void* dest, uint32& destLength, const void* source, uint32 sourceLength) {
    ByteReader reader(source, sourceLength);
    const auto needed = reader.Read<uint32>();
    // From here destLength is the size in the prefix, so a caller can ask for it with a null dest.
    // It is also the room given to LzfDecompress: with a prefix of 40 and a dest of 100, unpacking
    // stops at 40.
    const uint32 capacity = std::exchange(destLength, needed);
    if (!reader.Ok() || !dest || capacity < needed)
        return false;
    const std::span<const uint8> packed = reader.ReadBytes(reader.Remaining());
    if (LzfDecompress(dest, destLength, packed.data(), packed.size()) && destLength == needed)
        return true;
    destLength = 0;
    return false;
}

} // namespace Zorv
