#include "Support/Allocations.h"

#include "Support/Processes.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>

#include <pthread.h>

namespace Zorv::Testing {

AllocationWatch::AllocationWatch() {
    SetMemoryHooks(
        [](uint_size size, void* self) {
            return static_cast<AllocationWatch*>(self)->Admit(size) ? SystemMalloc(size) : nullptr;
        },
        [](void* block, void* self) {
            static_cast<AllocationWatch*>(self)->releases += block != nullptr;
            SystemFree(block);
        },
        [](void* block, uint_size size, void* self) {
            return static_cast<AllocationWatch*>(self)->Admit(size) ? SystemRealloc(block, size) : nullptr;
        },
        [](void* block, void*) { return SystemMallocSize(block); }, this);
}

AllocationWatch::~AllocationWatch() {
    ClearMemoryHooks();
}

bool AllocationWatch::Admit(std::size_t size) {
    for (std::size_t seen = largest; seen < size && !largest.compare_exchange_weak(seen, size);) {
    }
    long number = ++allocations;
    if (const char* name = threadName) {
        // The system gives the calling thread's name without allocating.
        char own[16] = {};
        pthread_getname_np(pthread_self(), own, sizeof own);
        number = std::string_view(own) == name ? ++threadAllocations : 0;
    }
    return (number == 0 || number != failAt) && size <= sizeLimit;
}

void FailEachAllocation(const std::string& name, const std::function<bool(AllocationTrap&)>& attempt) {
    constexpr long kMostTries = 1000;
    // A sanitizer's runtime starts a thread of its own with the first one of the process.
    std::thread([] {}).join();
    const int descriptors = CountOpenDescriptors();
    const int threads = CountThreads();
    for (long number = 1; number <= kMostTries; ++number) {
        bool succeeded = false;
        bool refused = false;
        long blocksLeft = 0;
        {
            AllocationWatch watch;
            AllocationTrap trap(watch, number);
            try {
                succeeded = attempt(trap);
            } catch (const std::exception& failure) {
                ADD_FAILURE() << name << " threw " << failure.what() << " at allocation " << number;
            }
            refused = trap.Refused();
            // A detached thread releases its last blocks as it ends.
            Eventually([&] { return CountThreads() <= threads; });
            blocksLeft = watch.allocations - refused - watch.releases;
        }
        const std::string context =
            name + (refused ? ", allocation " + std::to_string(number) + " refused" : ", nothing refused");
        EXPECT_EQ(blocksLeft, 0) << context;
        EXPECT_EQ(CountOpenDescriptors(), descriptors) << context;
        EXPECT_EQ(CountThreads(), threads) << context;
        if (!refused) {
            EXPECT_TRUE(succeeded) << name << " failed with all the memory that it asked for";
            EXPECT_GT(number, 1) << name << " allocated nothing, so this tests nothing";
            return;
        }
    }
    ADD_FAILURE() << name << " asked for more than " << kMostTries << " allocations";
}

} // namespace Zorv::Testing
