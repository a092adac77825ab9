#pragma once

#include "ZorvStandard/Types.h"

#include <array>

namespace Zorv {

/// Hands out the ids of a range [first, end), always the lowest free one, at the cost of about a bit for
/// each. Taking and freeing an id allocate nothing and touch at most seven words. There is no lock.
///
/// Either make one with Create and end it with Destroy, or call Init and Release on a record of your own.
class IdAllocator {
public:
    /// Returns a block aligned for uint32. It reports failure by null or by `std::bad_alloc`.
    using AllocFunction = void* (*)(uint32 size);
    /// Must not throw.
    using FreeFunction = void (*)(void* block);

    /// The least size of a buffer for Create.
    static const uint32 kRecordSize;

    /// Puts the record into `buffer` or else allocates it. Give both functions or neither, for the default
    /// ones. Returns null for half a pair, for a buffer that is too small or not aligned like the class,
    /// and when memory runs out.
    static IdAllocator* Create(uint32 first, uint32 end, void* buffer = nullptr, uint32 bufferSize = 0,
                               AllocFunction allocate = nullptr, FreeFunction release = nullptr);
    /// Releases the storage, and the record if it owns itself. Does nothing for null.
    static void Destroy(IdAllocator* record) noexcept;

    /// Allocates the storage, with all ids free. After a failure the allocator has no ids to give.
    bool Init(uint32 first, uint32 end, AllocFunction allocate, FreeFunction release, bool ownsRecord);
    /// Gives the storage back and leaves an allocator without ids.
    void Release() noexcept;

    /// Returns `end` when no id is free.
    uint32 Allocate();
    /// Ignores an id that is free already or outside the range.
    void Free(uint32 id);

    /// The bytes that Init asks for. For an empty range that is 0, and it does not ask.
    static uint32 StorageSize(uint32 first, uint32 end);
    static void* DefaultAlloc(uint32 size);
    static void DefaultFree(void* block);

private:
    AllocFunction mAllocate = nullptr;
    FreeFunction mRelease = nullptr;
    uint32 mFirst = 0;
    uint32 mEnd = 0;
    /// From the single top word down. A bit of the bottom level marks an id as taken; a bit of any other
    /// marks a word of the next level as full. The bottom level is the start of the storage.
    std::array<uint32*, 7> mLevels{};
    uint32 mLevelCount = 0;
    bool mOwnsRecord = false;
};

inline constexpr uint32 IdAllocator::kRecordSize = sizeof(IdAllocator);

} // namespace Zorv
