#pragma once

#include "ZorvStandard/Types.h"

namespace Zorv {

/// A queue of bytes in storage that stays the caller's. Both indices return to 0 whenever it runs empty.
/// One thread uses it at a time.
class CircularBuffer {
public:
    CircularBuffer() = default;
    CircularBuffer(uint8* data, uint32 capacity) : mData(data), mCapacity(capacity) {}

    /// Starts again, empty.
    void Init(uint8* data, uint32 capacity) { *this = CircularBuffer(data, capacity); }

    // Each of these four moves as many of `count` bytes as it can and returns how many that was.

    uint32 Write(const void* src, uint32 count);
    uint32 Read(void* dst, uint32 count);
    /// Read that leaves the bytes in the buffer.
    uint32 Peek(void* dst, uint32 count) const;
    /// Read that copies nothing.
    uint32 Skip(uint32 count);

    uint32 GetUsedSize() const { return mUsed; }
    uint32 GetFreeSize() const { return mCapacity - mUsed; }
    uint32 GetCapacity() const { return mCapacity; }
    uint32 GetReadIndex() const { return mReadIndex; }
    uint32 GetWriteIndex() const { return IndexAfter(mUsed); }
    uint8* GetData() const { return mData; }
    uint8* GetReadPointer() const { return mData + GetReadIndex(); }
    uint8* GetWritePointer() const { return mData + GetWriteIndex(); }

private:
    /// The index that lies `count` bytes, at most the capacity, after the read index.
    uint32 IndexAfter(uint32 count) const {
        const uint32 toEnd = mCapacity - mReadIndex;
        return count < toEnd ? mReadIndex + count : count - toEnd;
    }

    uint8* mData = nullptr;
    uint32 mCapacity = 0;
    uint32 mReadIndex = 0;
    uint32 mUsed = 0;
};

} // namespace Zorv
