#include "Support/Allocations.h"

#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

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
    return ++allocations != failAt && size <= sizeLimit;
}

} // namespace Zorv::Testing
