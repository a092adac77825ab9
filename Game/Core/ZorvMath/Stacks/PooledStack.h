#pragma once

#include "ZorvStandard/Types.h"

namespace Zorv {

/// What MatrixStack and TransformStack share: a stack of fixed capacity for walking a hierarchy, and one
/// process-wide pool of such stacks for each of the two kinds.
///
/// Nothing is locked. All stacks of a kind count toward its pool, so only one thread at a time may make,
/// destroy, select or release them.
template <typename Stack, typename Element>
class PooledStack {
public:
    static constexpr uint32 kSlotCount = 6;
    /// Of the default stack, which the pool makes in slot 0 whenever it finds that slot empty.
    static constexpr uint32 kDefaultCapacity = 85;
    static constexpr int32 kAnySlot = -1;

    /// An empty stack outside the pool. It uses `buffer`, which must outlive it, or else allocates.
    explicit PooledStack(uint32 capacity, Element* buffer = nullptr);
    PooledStack(const PooledStack&) = delete;
    PooledStack& operator=(const PooledStack&) = delete;

    // The pool. It owns its stacks and prints to standard output when a search allocates or fails.

    /// Hands out the stack in slot `*stackId`. When that is no slot or already handed out, takes the first
    /// free one and stores its number. A stack that is large enough is reused with the elements it has; any
    /// other is made anew, over `buffer` if one is given.
    ///
    /// When all slots are taken (`*stackId` becomes kAnySlot), or while more than kSlotCount stacks of the
    /// kind exist, returns the default stack, whatever its capacity and whoever else uses it.
    static Stack* SelectStack(int32* stackId, uint32 capacity, Element* buffer = nullptr);
    /// Makes a stack free for reuse. False for an empty slot, and while more than kSlotCount stacks exist.
    static bool UnselectStack(int32 slot);
    /// Destroys a stack, selected or not. Fails as UnselectStack does.
    static bool ReleaseStack(int32 slot);

    // The stack. Pushing and popping return the new index of the top, or -1 when the stack is full or
    // empty. So the pop of the last element also returns -1.

    int32 Push(const Element& element) {
        if (int64{mTop} + 1 >= mCapacity)
            return -1;
        mData[++mTop] = element;
        mAtBottom = false;
        return mTop;
    }
    int32 PushCopy() { return Push(*Top()); }

    int32 Pop() {
        if (!HasTop())
            return -1;
        mAtBottom = --mTop < 0;
        return mTop;
    }
    int32 Pop(Element& out) {
        if (HasTop())
            out = mData[mTop];
        return Pop();
    }

    /// Resets an empty stack first. Every operation on the top element goes through here.
    Element* Top() {
        if (!HasTop())
            Reset();
        return &mData[mTop];
    }
    void LoadIdentity() { *Top() = Element::Identity; }

    /// Leaves `element` as the only one.
    void Reset(const Element& element = Element::Identity) {
        mTop = 0;
        mData[0] = element;
    }

    /// True until the first push and after a pop that empties the stack. Reset and Top do not change it.
    bool IsAtBottom() const { return mAtBottom; }
    bool IsFull() const { return int64{mTop} + 1 == mCapacity; }
    /// -1 when empty.
    int32 GetTopIndex() const { return mTop; }
    uint32 GetCapacity() const { return mCapacity; }

protected:
    ~PooledStack();

private:
    struct Pool;
    static Pool& GetPool();

    bool HasTop() const { return static_cast<uint32>(mTop) < mCapacity; }

    uint32 mCapacity;
    int32 mTop = -1;
    bool mAtBottom = true;
    Element* mData;
    uint32 mSlot = 0;
    bool mOwnsData;
    bool mSelected = false;
};

} // namespace Zorv
