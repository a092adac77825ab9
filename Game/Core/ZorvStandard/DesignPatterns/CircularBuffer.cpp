#include "ZorvStandard/DesignPatterns/CircularBuffer.h"

#include <algorithm>

namespace Zorv {

uint32 CircularBuffer::Write(const void* src, uint32 count) {
    count = std::min(count, GetFreeSize());
    const uint32 first = std::min(count, mCapacity - GetWriteIndex());
    const auto* bytes = static_cast<const uint8*>(src);
    std::copy_n(bytes, first, GetWritePointer());
    std::copy_n(bytes + first, count - first, mData);
    mUsed += count;
    return count;
}

uint32 CircularBuffer::Read(void* dst, uint32 count) {
    return Skip(Peek(dst, count));
}

uint32 CircularBuffer::Peek(void* dst, uint32 count) const {
    count = std::min(count, mUsed);
    const uint32 first = std::min(count, mCapacity - mReadIndex);
    uint8* rest = std::copy_n(GetReadPointer(), first, static_cast<uint8*>(dst));
    std::copy_n(mData, count - first, rest);
    return count;
}

uint32 CircularBuffer::Skip(uint32 count) {
    count = std::min(count, mUsed);
    mUsed -= count;
    mReadIndex = mUsed == 0 ? 0 : IndexAfter(count);
    return count;
}

} // namespace Zorv
