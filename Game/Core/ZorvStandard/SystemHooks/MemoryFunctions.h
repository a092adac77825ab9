#pragma once

#include "ZorvStandard/Types.h"

// Every allocation of the library, the global `new` and `delete` included, goes through one process-wide
// set of hooks, or to the system allocator while there are none.

namespace Zorv {

/// Returns a block of at least `size` bytes, aligned as `malloc` aligns, or null.
using AllocHook = void* (*)(uint_size size, void* userData);
/// Also receives null pointers.
using FreeHook = void (*)(void* ptr, void* userData);
/// Behaves as `realloc`.
using ReallocHook = void* (*)(void* ptr, uint_size size, void* userData);
/// Returns the usable bytes of a block.
using SizeHook = uint_size (*)(void* ptr, void* userData);

/// A null hook leaves its operation to the system. Under `new`, a hook may throw `std::bad_alloc`; any
/// other exception, or any under a nothrow form or `delete`, ends the process. A `new` of 4 GiB or more
/// cannot be put to a hook and fails.
struct MemoryHooks {
    AllocHook allocate = nullptr;
    FreeHook free = nullptr;
    ReallocHook reallocate = nullptr;
    SizeHook size = nullptr;
    void* userData = nullptr;
};

/// The hooks are read without a lock: change them only while no other thread allocates, and only when
/// every live block can be released by the new allocator. Returns true.
bool SetMemoryHooks(AllocHook allocate, FreeHook free, ReallocHook reallocate, SizeHook size, void* userData);
void ClearMemoryHooks();

AllocHook GetAllocHook();
FreeHook GetFreeHook();
ReallocHook GetReallocHook();
SizeHook GetSizeHook();

/// Runs before the first allocation: the place where a build installs its hooks. Ours installs none.
void InitMemoryHooks();

// Through the hooks. A failure, or a size that overflows, gives null.

void* std_malloc(uint_size size);
void* std_calloc(uint_size count, uint_size size);
void* std_realloc(void* ptr, uint_size size);
void std_free(void* ptr);
uint_size std_malloc_size(void* ptr);

/// `alignment` is a power of two of at least 4. Release the block with std_aligned_free only.
void* std_aligned_malloc(uint_size size, uint_size alignment);
/// Always moves the block, also for size 0. After a failure the old block is still alive.
void* std_aligned_realloc(void* ptr, uint_size size, uint_size alignment);
/// Does nothing for null.
void std_aligned_free(void* ptr);

// Past the hooks, for blocks that are exchanged with the C library.

void* SystemMalloc(uint_size size);
void* SystemRealloc(void* ptr, uint_size size);
void SystemFree(void* ptr);
uint_size SystemMallocSize(void* ptr);
/// A page-aligned block.
void* std_valloc(uint_size size);
/// Like SystemRealloc, but frees the old block when it fails.
void* std_reallocf(void* ptr, uint_size size);
int std_getpagesize();

// Bytes.

/// Asserts both pointers. Keeping `count` within `destSize` is up to the caller: it is not checked.
void std_memcpy(void* pDest, uint_size destSize, const void* pSrc, uint_size count);
void* std_memset(void* dest, int value, uint_size count);
void std_bzero(void* ptr, uint_size count);
int std_memcmp(const void* a, const void* b, uint_size count);
/// A fill that the optimiser cannot drop, for wiping secrets. Returns 0.
int std_memset_volatile(void* dest, int value, uint_size count);

} // namespace Zorv
