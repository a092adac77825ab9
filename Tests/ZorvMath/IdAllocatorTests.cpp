/*
 * Tests an allocator of ids from a half-open range, which hands out the lowest free id and returns
 * the end of the range when none is left. A random run is compared with a std::set, and the other
 * tests cover the storage size, memory and functions supplied by the caller, and failed
 * allocations.
 */
#include "ZorvMath/IdAllocator.h"

#include "Samples.h"
#include "Support/Allocations.h"

#include <set>

namespace Zorv {
namespace {

using namespace Testing;

TEST(IdAllocator, BehavesLikeASetOfFreeIds) {
    // Around the sizes at which a word fills up or a level is added.
    for (const uint32 count : {0, 1, 31, 32, 33, 64, 1023, 1024, 1025, 2048, 32768, 32769, 33792}) {
        SCOPED_TRACE(count);
        // Even counts put the range at the very top of the 32-bit numbers, with UINT32_MAX as its
        // end, where careless arithmetic on ids would overflow.
        const uint32 first = count % 2 ? 100 : UINT32_MAX - count;
        const uint32 end = first + count;
        IdAllocator* ids = IdAllocator::Create(first, end);
        ASSERT_NE(ids, nullptr);
        for (uint32 id = first; id != end; ++id)
            ASSERT_EQ(ids->Allocate(), id);

        std::set<uint32> free;
        Samples samples;
        for (int round = 0; round < kRounds; ++round) {
            if (samples.Integer(0, 1)) {
                // This reaches up to 40 past either end, and may wrap round to small numbers. Such
                // ids must be ignored, and so must a second Free of the same id.
                const uint32 id = first + samples.Integer(-40, static_cast<int>(count) + 40);
                ids->Free(id);
                if (id >= first && id < end)
                    free.insert(id);
            } else {
                ASSERT_EQ(ids->Allocate(), free.empty() ? end : free.extract(free.begin()).value());
            }
        }
        IdAllocator::Destroy(ids);
    }
}

TEST(IdAllocator, StorageIsABitForEachIdAndEachWord) {
    const std::pair<uint32, uint32> words[] = {
        {0, 0}, {32, 1}, {33, 3}, {64, 3}, {1024, 33}, {1025, 36}, {UINT32_MAX, 138'547'333}};
    // Each level has a bit for every word of the level below, until a single word remains: 1025
    // ids take 33 + 2 + 1 = 36 words.
    for (const auto& [count, expected] : words)
        EXPECT_EQ(IdAllocator::StorageSize(0, count), 4 * expected) << count;
}

TEST(IdAllocator, UsesTheCallersRecordAndFunctions) {
    // These are static because the lambdas below capture nothing. Three words are exactly what 64
    // ids need.
    static std::array<uint32, 3> storage;
    static void* released;
    storage.fill(0xFFFFFFFF);
    const auto allocate = [](uint32 size) -> void* {
        return size == sizeof storage ? storage.data() : nullptr;
    };
    const auto release = [](void* block) { released = block; };
    alignas(IdAllocator) std::byte buffer[IdAllocator::kRecordSize + 1];

    const AllocationWatch watch;
    EXPECT_EQ(IdAllocator::Create(100, 164, buffer, IdAllocator::kRecordSize - 1), nullptr);
    EXPECT_EQ(IdAllocator::Create(100, 164, buffer + 1, IdAllocator::kRecordSize), nullptr);
    EXPECT_EQ(IdAllocator::Create(100, 164, nullptr, 0, allocate, nullptr), nullptr);
    EXPECT_EQ(IdAllocator::Create(100, 164, nullptr, 0, nullptr, release), nullptr);

    IdAllocator* ids = IdAllocator::Create(100, 164, buffer, IdAllocator::kRecordSize, allocate, release);
    ASSERT_EQ(static_cast<void*>(ids), buffer);
    EXPECT_EQ(ids->Allocate(), 100u);
    IdAllocator::Destroy(ids);
    EXPECT_EQ(std::exchange(released, nullptr), storage.data());

    IdAllocator refused;
    // `allocate` refuses any size but that of `storage`, so Init fails. The object must then act
    // as an empty range and have no block to release.
    EXPECT_FALSE(refused.Init(0, 5000, allocate, release, false));
    refused.Free(7);
    EXPECT_EQ(refused.Allocate(), 5000u);
    refused.Release();
    EXPECT_EQ(released, nullptr);
    EXPECT_EQ(watch.allocations + watch.releases, 0);
}

TEST(IdAllocator, AFailedAllocationGivesNullAndLeaksNothing) {
    for (long request = 1; request <= 3; ++request) {
        AllocationWatch watch;
        watch.failAt = request;
        IdAllocator* ids = IdAllocator::Create(0, 5000);
        watch.failAt = 0;
        // Creation makes two allocations, so only a failure set for the third lets it succeed.
        // When the second fails, the first is given back, and Destroy accepts the null pointer.
        EXPECT_EQ(ids != nullptr, request == 3);
        IdAllocator::Destroy(ids);
        EXPECT_EQ(watch.releases, request - 1);
    }
}

} // namespace
} // namespace Zorv
