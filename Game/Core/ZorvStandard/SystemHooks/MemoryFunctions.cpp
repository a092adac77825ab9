/*
 * Sends allocations, those of the replaced global operators included, to the installed hooks, or
 * to the C library where a hook is null. New blocks of either kind come from Allocate, which runs
 * InitMemoryHooks ahead of the first one. An aligned block lies inside a larger raw block and
 * records its distance from the start, so plain and aligned blocks each need their own release
 * function. The System functions, std_valloc and std_reallocf bypass the hooks, and their blocks
 * must go back to the C library.
 */
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include "ZorvPlatform/CLibrary.h"
#include "ZorvStandard/SystemHooks/Assert.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include <unistd.h>

namespace Zorv {
namespace {

// The largest size that a hook can be given. Sums and products are formed in the wider std::size_t
// and compared with this before they are narrowed.
constexpr std::size_t kMaxSize = std::numeric_limits<uint_size>::max();

// Constant initialisation makes both variables ready before any constructor of a global object
// runs, since such a constructor may already allocate.
constinit MemoryHooks gHooks;
constinit std::atomic<bool> gInitialized = false;

void* Allocate(std::size_t size) {
    if (!gInitialized.load(std::memory_order_relaxed)) [[unlikely]] {
        // Set before the call: an allocation inside InitMemoryHooks comes back to this function
        // and would otherwise recurse without end.
        gInitialized.store(true, std::memory_order_relaxed);
        InitMemoryHooks();
    }
    if (!gHooks.allocate) [[likely]]
        return std::malloc(size);
    return size <= kMaxSize ? gHooks.allocate(static_cast<uint_size>(size), gHooks.userData) : nullptr;
}

/// The word in front of an aligned block: how far the block lies inside its raw block.
uint32& DistanceOf(void* aligned) {
    return static_cast<uint32*>(aligned)[-1];
}

// Valid only for a block from AllocateAligned; in front of any other block there is no distance to
// read.
void* RawBlockOf(void* aligned) {
    return static_cast<char*>(aligned) - DistanceOf(aligned);
}

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    // At least 4, so that the distance word fits in front of the block and is itself aligned.
    alignment = std::max(alignment, sizeof(uint32));
    // The mask below needs a power of two, the distance must fit 32 bits, and the last test
    // catches a sum that wraps round.
    if (!std::has_single_bit(alignment) || alignment > kMaxSize || size + alignment < size)
        return nullptr;
    char* raw = static_cast<char*>(Allocate(size + alignment));
    if (!raw)
        return nullptr;
    // Lies between 1 and `alignment`, and is the whole alignment when the raw block is already
    // aligned, so there is room for the word in front. With alignment 64 and a raw block at 0x1010
    // it is 64 - 16 = 48, and the block starts at 0x1040. As raw blocks are aligned as by malloc,
    // it is no less than 4.
    const std::size_t distance = alignment - (reinterpret_cast<std::uintptr_t>(raw) & (alignment - 1));
    DistanceOf(raw + distance) = static_cast<uint32>(distance);
    return raw + distance;
}

/// The contract of the throwing `new` forms: a block, or `std::bad_alloc` and nothing else.
template <typename Allocator>
void* AllocateOrThrow(Allocator allocate) {
    try {
        if (void* block = allocate())
            return block;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        std::terminate();
    }
    // A null block leads straight here: a handler set with std::set_new_handler is not consulted.
    throw std::bad_alloc();
}

} // namespace

bool SetMemoryHooks(AllocHook allocate, FreeHook free, ReallocHook reallocate, SizeHook size,
                    void* userData) {
    // Leaves gInitialized alone. If nothing has been allocated yet, InitMemoryHooks still runs
    // later, and hooks that it installed would replace these.
    gHooks = {allocate, free, reallocate, size, userData};
    return true;
}

void ClearMemoryHooks() {
    gHooks = {};
}

AllocHook GetAllocHook() {
    return gHooks.allocate;
}

FreeHook GetFreeHook() {
    return gHooks.free;
}

ReallocHook GetReallocHook() {
    return gHooks.reallocate;
}

SizeHook GetSizeHook() {
    return gHooks.size;
}

void InitMemoryHooks() {}

void* std_malloc(uint_size size) {
    return Allocate(size);
}

void* std_calloc(uint_size count, uint_size size) {
    // Multiplied in std::size_t: 0x10000 times 0x10000 is 0x100000000 there and is refused, where
    // 32 bits would wrap to 0. The block is cleared here because the hooks have no zeroing
    // allocation.
    const std::size_t total = std::size_t{count} * size;
    void* block = total <= kMaxSize ? Allocate(total) : nullptr;
    return block ? std::memset(block, 0, total) : nullptr;
}

void* std_realloc(void* ptr, uint_size size) {
    return gHooks.reallocate ? gHooks.reallocate(ptr, size, gHooks.userData) : SystemRealloc(ptr, size);
}

void std_free(void* ptr) {
    if (!gHooks.free) [[likely]]
        std::free(ptr);
    else
        gHooks.free(ptr, gHooks.userData);
}

uint_size std_malloc_size(void* ptr) {
    return gHooks.size ? gHooks.size(ptr, gHooks.userData) : SystemMallocSize(ptr);
}

void* std_aligned_malloc(uint_size size, uint_size alignment) {
    // The raw block, not just the requested size, must fit uint_size, with or without hooks:
    // 0xFFFFFFF0 bytes at alignment 16 are refused.
    return std::size_t{size} + alignment <= kMaxSize ? AllocateAligned(size, alignment) : nullptr;
}

void* std_aligned_realloc(void* ptr, uint_size size, uint_size alignment) {
    void* block = std_aligned_malloc(size, alignment);
    if (block && ptr) {
        // The old capacity is the raw block's usable size less the distance, so the copy stays
        // inside both blocks. With 96 usable raw bytes and a distance of 16, growing to 100 bytes
        // copies 80, and shrinking to 40 copies 40.
        std::memcpy(block, ptr, std::min(size, std_malloc_size(RawBlockOf(ptr)) - DistanceOf(ptr)));
        std_aligned_free(ptr);
    }
    return block;
}

void std_aligned_free(void* ptr) {
    if (ptr)
        std_free(RawBlockOf(ptr));
}

void* SystemMalloc(uint_size size) {
    return std::malloc(size);
}

void* SystemRealloc(void* ptr, uint_size size) {
    return std::realloc(ptr, size);
}

void SystemFree(void* ptr) {
    std::free(ptr);
}

uint_size SystemMallocSize(void* ptr) {
    // Clamped, since a plain cast would make a block just over 4 GiB look tiny.
    return static_cast<uint_size>(std::min(Platform::UsableBlockSize(ptr), kMaxSize));
}

void* std_valloc(uint_size size) {
    void* block = nullptr;
    // The return code decides, because posix_memalign need not leave the pointer null when it
    // fails.
    return posix_memalign(&block, static_cast<std::size_t>(std_getpagesize()), size) == 0 ? block : nullptr;
}

void* std_reallocf(void* ptr, uint_size size) {
    // Size 0 would make null mean "already freed".
    void* block = std::realloc(ptr, std::max<uint_size>(size, 1));
    if (!block)
        std::free(ptr);
    return block;
}

int std_getpagesize() {
    return static_cast<int>(sysconf(_SC_PAGESIZE));
}

void std_memcpy(void* pDest, uint_size, const void* pSrc, uint_size count) {
    ZORV_ASSERT(pDest);
    ZORV_ASSERT(pSrc);
    std::memcpy(pDest, pSrc, count);
}

void* std_memset(void* dest, int value, uint_size count) {
    return std::memset(dest, value, count);
}

void std_bzero(void* ptr, uint_size count) {
    std::memset(ptr, 0, count);
}

int std_memcmp(const void* a, const void* b, uint_size count) {
    return std::memcmp(a, b, count);
}

int std_memset_volatile(void* dest, int value, uint_size count) {
    volatile uint8* bytes = static_cast<uint8*>(dest);
    for (uint_size i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8>(value);
    return 0;
}

} // namespace Zorv

// The operators share this file with the hooks, so that a static link which takes the one takes the other.

// clang-format off
#pragma GCC visibility push(default)

void* operator new(std::size_t size) {
    return Zorv::AllocateOrThrow([=] { return Zorv::Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Zorv::AllocateOrThrow([=] { return Zorv::AllocateAligned(size, std::size_t(alignment)); });
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Zorv::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Zorv::AllocateAligned(size, std::size_t(alignment));
}

// The array forms forward to the single-object forms, so both share one policy for sizes and
// failures.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// The size that the compiler may pass is not needed: the allocator knows its own blocks.
void operator delete(void* ptr) noexcept { Zorv::std_free(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { Zorv::std_free(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { Zorv::std_free(ptr); }
void operator delete[](void* ptr) noexcept { Zorv::std_free(ptr); }
void operator delete[](void* ptr, std::size_t) noexcept { Zorv::std_free(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { Zorv::std_free(ptr); }

// The compiler picks these forms for over-aligned types, whose pointers lie inside a raw block.
// They must step back to its start, as std_free would hand an interior pointer to the allocator.
void operator delete(void* ptr, std::align_val_t) noexcept { Zorv::std_aligned_free(ptr); }
void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept { Zorv::std_aligned_free(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Zorv::std_aligned_free(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { Zorv::std_aligned_free(ptr); }
void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept { Zorv::std_aligned_free(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Zorv::std_aligned_free(ptr); }

#pragma GCC visibility pop
// clang-format on
