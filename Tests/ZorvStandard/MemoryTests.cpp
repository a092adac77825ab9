/*
 * Checks how operator new and delete and the std_ allocation functions use the installable memory
 * hooks, and how they act on overflow and failure. Hooks are global, so each test that installs
 * its own clears them again, and AllocationWatch does the counting elsewhere. While a test's own
 * hook is active, other allocations in the process may reach it too, which is why several tests
 * save results first and assert afterwards.
 */
#include "Support/Allocations.h"
#include "Support/Sanitizers.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Zorv {
namespace {

using Testing::AllocationWatch;

constexpr std::align_val_t kAlignment{256};

TEST(Memory, EveryOperatorAndFunctionGoesThroughTheHooks) {
    AllocationWatch watch;
    // The operators are called directly because a compiler may leave out a new-expression whose
    // result is unused, but not these calls.
    operator delete(operator new(8));
    operator delete[](operator new[](8));
    operator delete(operator new(8, std::nothrow), std::nothrow);
    operator delete[](operator new[](8, std::nothrow), std::nothrow);
    operator delete(operator new(8, kAlignment), kAlignment);
    operator delete[](operator new[](8, kAlignment, std::nothrow), kAlignment);
    std_free(std_malloc(8));
    std_free(std_calloc(2, 4));
    std_free(std_realloc(nullptr, 8));
    std_aligned_free(std_aligned_malloc(8, 64));
    // The System functions bypass the hooks, so these two lines add nothing to the expected 10:
    // six operator pairs and four std_ pairs.
    SystemFree(std_reallocf(SystemMalloc(8), 16));
    SystemFree(std_valloc(8));
    // Copied before the assertions, which might allocate memory themselves and move the counters.
    const long allocations = watch.allocations;
    const long releases = watch.releases;
    EXPECT_EQ(allocations, 10);
    EXPECT_EQ(releases, 10);
}

#ifdef __cpp_sized_deallocation
TEST(Memory, SizedDeletesGoThroughTheHooks) {
    AllocationWatch watch;
    operator delete(operator new(8), 8);
    operator delete[](operator new[](8), 8);
    operator delete(operator new(8, kAlignment), 8, kAlignment);
    operator delete[](operator new[](8, kAlignment), 8, kAlignment);
    EXPECT_EQ(watch.releases, 4);
}
#endif

TEST(Memory, FreeHookAlsoGetsNullUntilTheHooksAreCleared) {
    int calls = 0;
    const FreeHook hook = [](void*, void* counter) { ++*static_cast<int*>(counter); };
    SetMemoryHooks(nullptr, hook, nullptr, nullptr, &calls);
    const FreeHook installed = GetFreeHook();
    std_free(nullptr);
    // The hook is not called for a null aligned block, so the count stays at the one call from
    // std_free.
    std_aligned_free(nullptr);
    ClearMemoryHooks();
    std_free(nullptr);
    EXPECT_EQ(installed, hook);
    EXPECT_EQ(GetFreeHook(), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(Memory, CallocClearsExactlyTheBlockThatTheHookGives) {
    // Static, because a hook is a plain function pointer and its lambda can't capture locals.
    static std::array<unsigned char, 64> arena;
    static int calls;
    arena.fill(0xA5);
    calls = 0;
    const AllocHook dirty = [](uint_size size, void*) -> void* {
        // Only the first request gets the arena; a second one, or one too large for it, fails
        // instead of sharing the same bytes.
        return ++calls == 1 && size <= arena.size() ? arena.data() : nullptr;
    };
    SetMemoryHooks(dirty, nullptr, nullptr, nullptr, nullptr);
    // 3 * 20 is 60 bytes, so the last 4 of the arena must keep 0xA5. The block is not freed, as it
    // never came from the heap.
    void* block = std_calloc(3, 20);
    ClearMemoryHooks();

    EXPECT_EQ(block, arena.data());
    EXPECT_TRUE(std::all_of(arena.begin(), arena.begin() + 60, [](unsigned char c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(arena.begin() + 60, arena.end(), [](unsigned char c) { return c == 0xA5; }));
}

TEST(Memory, SizesThatOverflowFailInsteadOfWrapping) {
    // In 32 bits 0x10000 * 0x10001 wraps to 0x10000, and 0xFFFFFFF8 plus 16 wraps to 8, so an
    // unchecked size would yield a block far too small.
    EXPECT_EQ(std_calloc(0x10000, 0x10001), nullptr);
    EXPECT_EQ(std_aligned_malloc(0xFFFFFFF8, 16), nullptr);

    const AllocationWatch watch;
    // Cut to 32 bits this is 8. The request must fail before a hook is handed the small number.
    const std::size_t huge = (std::size_t{1} << 32) + 8;
    EXPECT_EQ(operator new(huge, std::nothrow), nullptr);
    EXPECT_THROW(operator delete(operator new(huge)), std::bad_alloc);
}

TEST(Memory, WithoutHooksAHugeRequestStaysWhole) {
    if (Testing::kAddressSanitizer || Testing::kThreadSanitizer)
        GTEST_SKIP() << "A sanitizer backs the untouched block with up to 2 GB of real memory";
    const std::size_t huge = (std::size_t{1} << 32) + 8;
    void* block = operator new(huge, std::nothrow);
    // Null is accepted, since the system may refuse that much memory. A block that is granted
    // reports the largest 32-bit value because its true size doesn't fit.
    EXPECT_TRUE(!block || SystemMallocSize(block) == 0xFFFFFFFF);
    operator delete(block);
}

TEST(Memory, AlignedBlocksKeepAlignmentAndContents) {
    for (const uint_size alignment : {4u, 16u, 32u, 4096u}) {
        auto* block = static_cast<char*>(std_aligned_malloc(10, alignment));
        std::memcpy(block, "123456789", 10);
        block = static_cast<char*>(std_aligned_realloc(block, 100'000, alignment));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        EXPECT_STREQ(block, "123456789");
        // Size 0 gives back a real block, not null, which replaces the old one and has to be freed
        // in turn.
        void* empty = std_aligned_realloc(block, 0, alignment);
        EXPECT_NE(empty, nullptr);
        std_aligned_free(empty);
    }
}

TEST(Memory, FailedAlignedReallocKeepsTheOldBlock) {
    AllocationWatch watch;
    // The first allocation is the block itself and the second is the one made by the reallocation.
    // After that failure the caller still owns the old block and frees it.
    watch.failAt = 2;
    void* block = std_aligned_malloc(4, 16);
    EXPECT_EQ(std_aligned_realloc(block, 64, 16), nullptr);
    EXPECT_EQ(watch.releases, 0);
    std_aligned_free(block);
}

TEST(Memory, OnlyBadAllocMayLeaveAHook) {
    const auto allocateWith = [](AllocHook hook, auto... form) {
        SetMemoryHooks(hook, nullptr, nullptr, nullptr, nullptr);
        // A guard that clears the hooks even when operator new throws. The address of errno merely
        // serves as a non-null pointer, since unique_ptr skips its deleter for null.
        const std::unique_ptr<int, void (*)(int*)> restore(&errno, [](int*) { ClearMemoryHooks(); });
        operator delete(operator new(8, form...));
    };
    const AllocHook exhausted = [](uint_size, void*) -> void* { throw std::bad_alloc(); };
    const AllocHook broken = [](uint_size, void*) -> void* { throw 1; };
    EXPECT_THROW(allocateWith(exhausted), std::bad_alloc);
    EXPECT_EXIT(allocateWith(broken), testing::KilledBySignal(SIGABRT), "");
    // The nothrow form can't let an exception out, so even bad_alloc from a hook ends the process
    // instead of turning into null.
    EXPECT_EXIT(allocateWith(exhausted, std::nothrow), testing::KilledBySignal(SIGABRT), "");
}

} // namespace
} // namespace Zorv
