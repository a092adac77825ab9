/*
 * Keeps six slots of reusable stacks for each element kind and hands them out by number.
 * SelectStack makes sure that slot 0 holds a stack, then tries the requested slot and otherwise
 * searches for a free one. A slot stays taken until UnselectStack frees it for reuse or
 * ReleaseStack destroys its stack. Constructors and destructors keep the shared live count, and a
 * destructor also clears its own slot, so a destroyed stack leaves no pointer behind.
 */
#include "ZorvMath/Stacks/PooledStack.h"

#include "ZorvMath/Stacks/MatrixStack.h"
#include "ZorvMath/Stacks/TransformStack.h"

#include <cstdio>

namespace Zorv {

/// Has no destructor: the stacks stay usable while the process exits.
template <typename Stack, typename Element>
struct PooledStack<Stack, Element>::Pool {
    enum class Origin { Reused, Allocated, Reallocated };

    std::array<PooledStack*, kSlotCount> slots{};
    /// Also counts the stacks outside the pool.
    int32 liveCount = 0;

    // The cast matters for delete: the base destructor is protected and not virtual, so a stack
    // must be destroyed as its final type.
    Stack* At(uint32 slot) const { return static_cast<Stack*>(slots[slot]); }
    bool IsOverrun() const { return liveCount > static_cast<int32>(kSlotCount); }
    bool IsFree(uint32 slot) const { return !slots[slot] || !slots[slot]->mSelected; }
    // A negative slot number converts to a large unsigned one and fails the bound.
    bool MayChange(uint32 slot) const { return !IsOverrun() && slot < kSlotCount && slots[slot]; }

    void Create(uint32 slot, uint32 capacity, Element* buffer) {
        // The old stack goes first, and empties the slot as it does.
        delete At(slot);
        slots[slot] = new Stack(capacity, buffer);
        slots[slot]->mSlot = slot;
    }

    Origin Select(uint32 slot, uint32 capacity, Element* buffer) {
        Origin origin = Origin::Allocated;
        if (slots[slot])
            origin = slots[slot]->mCapacity >= capacity ? Origin::Reused : Origin::Reallocated;
        if (origin != Origin::Reused)
            Create(slot, capacity, buffer);
        // A new stack starts unselected, so this must follow Create.
        slots[slot]->mSelected = true;
        return origin;
    }

    /// `isFallback` tells that the caller had asked for a certain slot.
    Stack* Search(int32& stackId, uint32 capacity, Element* buffer, bool isFallback) {
        stackId = kAnySlot;
        for (uint32 slot = 0; slot < kSlotCount; ++slot) {
            if (!IsFree(slot))
                continue;
            const Origin origin = Select(slot, capacity, buffer);
            stackId = static_cast<int32>(slot);
            if (origin == Origin::Allocated && isFallback)
                std::printf("Info in SelectStack (else) : New allocation for StackID %d\n", stackId);
            else if (origin == Origin::Allocated)
                std::printf("Info in SelectStack : New allocation for StackID %d\n", stackId);
            else if (origin == Origin::Reallocated && !isFallback)
                std::printf("Info in SelectStack : New Re-allocation for StackID %d\n", stackId);
            return At(slot);
        }

        if (isFallback)
            std::puts("Error in SelectStack (else) : There is no unselected stack (kStackID = -1)");
        else
            std::printf("Error in SelectStack : There is no unselected stack (kStackID = -1) Num in USE %d\n",
                        liveCount);
        return At(0);
    }
};

template <typename Stack, typename Element>
auto PooledStack<Stack, Element>::GetPool() -> Pool& {
    // Constant initialization lets stacks that are made during static initialization use the pool
    // in any order.
    static constinit Pool pool;
    return pool;
}

template <typename Stack, typename Element>
PooledStack<Stack, Element>::PooledStack(uint32 capacity, Element* buffer)
    : mCapacity(capacity), mData(buffer), mOwnsData(!buffer || capacity == 0) {
    // Top and Reset need an element even when there is no room for a push.
    if (mOwnsData)
        mData = new Element[std::max(capacity, 1u)];
    // Comes after the allocation: if that throws, no destructor runs to take the count back.
    ++GetPool().liveCount;
}

template <typename Stack, typename Element>
PooledStack<Stack, Element>::~PooledStack() {
    Pool& pool = GetPool();
    // A stack outside the pool has mSlot 0 as well, so only the pointer tells whether the slot is
    // its own.
    if (pool.slots[mSlot] == this)
        pool.slots[mSlot] = nullptr;
    --pool.liveCount;
    if (mOwnsData)
        delete[] mData;
}

template <typename Stack, typename Element>
Stack* PooledStack<Stack, Element>::SelectStack(int32* stackId, uint32 capacity, Element* buffer) {
    Pool& pool = GetPool();
    // Must come first, since both fallbacks return slot 0 and need a stack there. A first request
    // with kAnySlot and capacity 100 then replaces this new stack of 85, while one with capacity
    // 50 reuses it.
    if (!pool.slots[0])
        pool.Create(0, kDefaultCapacity, nullptr);

    if (pool.IsOverrun()) {
        if (pool.IsFree(0))
            *stackId = 0;
        pool.slots[0]->mSelected = true;
        return pool.At(0);
    }

    const auto slot = static_cast<uint32>(*stackId);
    if (slot >= kSlotCount || !pool.IsFree(slot))
        return pool.Search(*stackId, capacity, buffer, slot < kSlotCount);
    pool.Select(slot, capacity, buffer);
    return pool.At(slot);
}

template <typename Stack, typename Element>
bool PooledStack<Stack, Element>::UnselectStack(int32 slot) {
    Pool& pool = GetPool();
    if (!pool.MayChange(slot))
        return false;
    pool.slots[slot]->mSelected = false;
    return true;
}

template <typename Stack, typename Element>
bool PooledStack<Stack, Element>::ReleaseStack(int32 slot) {
    Pool& pool = GetPool();
    if (!pool.MayChange(slot))
        return false;
    delete pool.At(slot);
    return true;
}

// The pool's member functions are defined in this file alone, so a further kind of stack needs its
// own line here.
template class PooledStack<MatrixStack, Matrix44>;
template class PooledStack<TransformStack, Transform>;

} // namespace Zorv
