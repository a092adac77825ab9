/*
 * Finds the lowest free id by walking a tree of 32-bit words instead of scanning all ids. Init
 * takes one block, clears it and divides it into levels. Allocate descends from the top word
 * through the first clear bits, then marks the id and any words that became full on the way back
 * up; Free clears the same path. Init overwrites the record's fields, so storage from an earlier
 * Init must be released first.
 */
#include "ZorvMath/IdAllocator.h"

#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <bit>
#include <memory>
#include <new>

namespace Zorv {
namespace {

constexpr uint32 kWordBits = 32;
constexpr uint32 kWordShift = 5;
constexpr uint32 kFullWord = ~uint32{0};

constexpr uint32 WordsFor(uint32 bits) {
    // Adding 31 before dividing would overflow for counts near 2^32.
    return bits / kWordBits + (bits % kWordBits != 0);
}

/// Calls `visit` with the number of words of each level, from the bottom up. No ids need no levels.
template <typename Visitor>
void ForEachLevel(uint32 idCount, Visitor visit) {
    // For 100 ids this visits 4 and then 1. It must stop at 1, since WordsFor(1) is 1 again. The
    // largest count, 2^32 - 1, takes seven levels, which is the size of `mLevels`.
    for (uint32 words = WordsFor(idCount); words > 0; words = words == 1 ? 0 : WordsFor(words))
        visit(words);
}

} // namespace

IdAllocator* IdAllocator::Create(uint32 first, uint32 end, void* buffer, uint32 bufferSize,
                                 AllocFunction allocate, FreeFunction release) {
    const bool aligned = reinterpret_cast<std::uintptr_t>(buffer) % alignof(IdAllocator) == 0;
    if ((buffer && (bufferSize < kRecordSize || !aligned)) || !allocate != !release)
        return nullptr;

    // Holds only a block allocated here, so a failed Init frees that block but leaves the caller's
    // buffer alone.
    std::unique_ptr<void, FreeFunction> owned(buffer ? nullptr : operator new[](kRecordSize, std::nothrow),
                                              DefaultFree);
    if (!buffer && !owned)
        return nullptr;
    auto* record = ::new (buffer ? buffer : owned.get()) IdAllocator;
    if (!record->Init(first, end, allocate ? allocate : DefaultAlloc, release ? release : DefaultFree,
                      !buffer))
        return nullptr;
    return buffer ? record : static_cast<IdAllocator*>(owned.release());
}

void IdAllocator::Destroy(IdAllocator* record) noexcept {
    if (!record)
        return;
    record->Release();
    if (record->mOwnsRecord)
        DefaultFree(record);
}

bool IdAllocator::Init(uint32 first, uint32 end, AllocFunction allocate, FreeFunction release,
                       bool ownsRecord) {
    mAllocate = allocate;
    mRelease = release;
    mFirst = first;
    mEnd = end;
    // Stays 0 on each early return, which makes Allocate return `mEnd` and Release do nothing.
    mLevelCount = 0;
    mOwnsRecord = ownsRecord;

    const uint32 size = StorageSize(first, end);
    if (size == 0)
        return true;
    uint32* storage;
    try {
        storage = static_cast<uint32*>(mAllocate(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!storage)
        return false;
    std_memset(storage, 0, size);

    // The levels are visited from the bottom up but indexed from the top down, so they must be
    // counted before they are placed.
    ForEachLevel(end - first, [&](uint32) { ++mLevelCount; });
    uint32 level = mLevelCount;
    ForEachLevel(end - first, [&](uint32 words) {
        mLevels[--level] = storage;
        storage += words;
    });
    return true;
}

void IdAllocator::Release() noexcept {
    if (mLevelCount > 0)
        mRelease(mLevels[mLevelCount - 1]);
    mLevelCount = 0;
}

uint32 IdAllocator::Allocate() {
    if (mLevelCount == 0)
        return mEnd;

    uint64 index = 0;
    for (uint32 level = 0; level < mLevelCount; ++level) {
        const uint32 word = mLevels[level][index];
        // The number of a clear bit is also the number of the word below it. With 100 ids from 10
        // on and the first 32 taken, the top word 1 gives index 1, the empty word there gives 32,
        // and the id is 42.
        index = index * kWordBits + std::countr_one(word);
        // The spare bits of a level's last word are clear too, but have neither words nor ids below them.
        const uint64 lowestBelow = index << kWordShift * (mLevelCount - 1 - level);
        // With all 100 ids taken, the last bottom word has only four bits set and is not full, but
        // its first clear bit gives index 100, which is out of range.
        if (word == kFullWord || lowestBelow >= mEnd - mFirst)
            return mEnd;
    }

    const uint32 id = mFirst + static_cast<uint32>(index);
    for (uint32 level = mLevelCount; level-- > 0; index /= kWordBits) {
        uint32& word = mLevels[level][index / kWordBits];
        word |= 1u << index % kWordBits;
        // The level above changes only when this word has just become full.
        if (word != kFullWord)
            break;
    }
    return id;
}

void IdAllocator::Free(uint32 id) {
    // An id below `mFirst` wraps to a huge index, so one comparison rejects both sides.
    uint32 index = id - mFirst;
    if (index >= mEnd - mFirst)
        return;
    for (uint32 level = mLevelCount; level-- > 0; index /= kWordBits)
        mLevels[level][index / kWordBits] &= ~(1u << index % kWordBits);
}

uint32 IdAllocator::StorageSize(uint32 first, uint32 end) {
    uint32 size = 0;
    ForEachLevel(end - first, [&](uint32 words) { size += words * sizeof(uint32); });
    return size;
}

void* IdAllocator::DefaultAlloc(uint32 size) {
    return operator new[](size);
}

void IdAllocator::DefaultFree(void* block) {
    if (block)
        operator delete[](block);
}

} // namespace Zorv
