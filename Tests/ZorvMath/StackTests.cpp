/*
 * Exercises the matrix and transform stacks, first through typed tests that run once for each
 * kind, then through tests of the operations special to each. The typed tests cover pushing and
 * popping in one stack, and then the static pool that hands out stacks by slot id. Since that pool
 * outlives a test, the fixture empties it afterwards, and the expected ids and printed messages
 * count on starting with no slot in use. The last two tests check that operations touch the top
 * element and leave the one below alone.
 */
#include "Samples.h"
#include "Support/Allocations.h"
#include "ZorvMath/Stacks/MatrixStack.h"
#include "ZorvMath/Stacks/TransformStack.h"

#include <deque>

namespace Zorv {
namespace {

using namespace Testing;

template <typename Stack>
class Stacks : public testing::Test {
protected:
    using Element = std::remove_pointer_t<decltype(std::declval<Stack>().Top())>;

    // Without this, stacks left in the pool would shift the ids that the next test expects.
    // Releasing a slot that is not selected only returns false, so all of them can be tried.
    ~Stacks() override {
        for (uint32 slot = 0; slot < Stack::kSlotCount; ++slot)
            Stack::ReleaseStack(slot);
    }

    /// Selects a stack, and checks the id that comes back and what is printed.
    Stack* Select(int32 id, uint32 capacity, int32 expectedId, const std::string& expectedText = "",
                  Element* buffer = nullptr) {
        // Built before the call, because SelectStack overwrites `id` with the slot it granted, or
        // with -1.
        SCOPED_TRACE(testing::Message() << "id " << id << ", capacity " << capacity);
        testing::internal::CaptureStdout();
        Stack* stack = Stack::SelectStack(&id, capacity, buffer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedText);
        EXPECT_EQ(id, expectedId);
        return stack;
    }

    // Must stay ahead of the two records, which draw from it while the members are initialised in
    // order of declaration.
    Samples mSamples;
    const Element mFirst = mSamples.Any<Element>();
    const Element mSecond = mSamples.Any<Element>();
};

using StackKinds = testing::Types<MatrixStack, TransformStack>;
TYPED_TEST_SUITE(Stacks, StackKinds);

// Push and PushCopy return the index of the new top, and -1 when the stack is full. Index 0
// already holds a pushed element, so IsAtBottom is true only when nothing is pushed.
TYPED_TEST(Stacks, PushAndPopWithinTheCapacity) {
    typename TestFixture::Element buffer[3], out;
    TypeParam stack(3, buffer);
    EXPECT_TRUE(stack.IsAtBottom());
    EXPECT_EQ(stack.Push(this->mFirst), 0);
    EXPECT_FALSE(stack.IsAtBottom());
    EXPECT_EQ(stack.Push(this->mSecond), 1);
    EXPECT_FALSE(stack.IsFull());
    EXPECT_EQ(stack.PushCopy(), 2);
    EXPECT_TRUE(stack.IsFull());
    EXPECT_EQ(stack.Push(this->mFirst), -1);
    EXPECT_EQ(stack.PushCopy(), -1);
    EXPECT_EQ(stack.Top(), &buffer[2]);

    EXPECT_EQ(stack.Pop(out), 1);
    EXPECT_TRUE(Same(out, this->mSecond));
    EXPECT_EQ(stack.Pop(), 0);
    EXPECT_FALSE(stack.IsAtBottom());
    // Popping the last element and popping an empty stack both return -1, so the result alone does
    // not tell them apart. The second call leaves `out` with the last element.
    EXPECT_EQ(stack.Pop(out), -1);
    EXPECT_TRUE(stack.IsAtBottom());
    EXPECT_EQ(stack.Pop(out), -1);
    EXPECT_TRUE(Same(out, this->mFirst));

    stack.Reset(this->mSecond);
    EXPECT_TRUE(stack.IsAtBottom());
    EXPECT_TRUE(Same(*stack.Top(), this->mSecond));
    // On an empty stack PushCopy takes two elements, the base and its copy, and so returns 1
    // instead of 0.
    EXPECT_EQ(stack.PushCopy(), 1);
    stack.Reset();
    EXPECT_EQ(stack.Top(), &buffer[0]);
    EXPECT_TRUE(Same(buffer[0], TestFixture::Element::Identity));
}

TYPED_TEST(Stacks, AnEmptyStackStartsFromTheIdentity) {
    for (const uint32 capacity : {0, 1, 2}) {
        TypeParam stack(capacity);
        // Leaves a stale record in the storage, which the following PushCopy must not pick up as
        // its base. With room for fewer than two elements that call fails, yet the top still reads
        // as the identity.
        stack.Push(this->mFirst);
        stack.Pop();
        EXPECT_EQ(stack.PushCopy(), capacity == 2 ? 1 : -1);
        EXPECT_TRUE(Same(*stack.Top(), TestFixture::Element::Identity));
    }
}

// Slot 0 is the default stack and gets 85 elements although 10 were asked for. A busy slot (the
// second 3) or an id out of range (6) falls back to a free slot, and `id` reports which.
TYPED_TEST(Stacks, ThePoolFillsItsSlotsAndThenSharesTheDefault) {
    TypeParam* first = this->Select(-1, 10, 0);
    EXPECT_EQ(first->GetCapacity(), 85u);
    this->Select(-1, 10, 1, "Info in SelectStack : New allocation for StackID 1\n");
    this->Select(3, 10, 3);
    this->Select(3, 10, 2, "Info in SelectStack (else) : New allocation for StackID 2\n");
    this->Select(6, 10, 4, "Info in SelectStack : New allocation for StackID 4\n");
    typename TestFixture::Element buffer[2];
    // The caller's buffer becomes the storage, so the top points at its start before any push.
    EXPECT_EQ(this->Select(5, 2, 5, "", buffer)->Top(), buffer);

    // With all slots taken the caller still gets a usable pointer, but to the default stack that
    // slot 0's owner is using. Only the id of -1 reveals the sharing.
    EXPECT_EQ(
        this->Select(-1, 10, -1,
                     "Error in SelectStack : There is no unselected stack (kStackID = -1) Num in USE 6\n"),
        first);
    EXPECT_EQ(this->Select(2, 10, -1,
                           "Error in SelectStack (else) : There is no unselected stack (kStackID = -1)\n"),
              first);
}

TYPED_TEST(Stacks, ThePoolReusesAStackThatIsLargeEnough) {
    this->Select(-1, 100, 0, "Info in SelectStack : New Re-allocation for StackID 0\n");
    this->Select(1, 10, 1)->Push(this->mFirst);
    // Unselecting keeps the stack and its contents. Slot 0 is busy, so all three ids end up at
    // slot 1, whose capacity of 10 is just enough.
    for (const int32 id : {1, -1, 0}) {
        EXPECT_TRUE(TypeParam::UnselectStack(1));
        EXPECT_TRUE(Same(*this->Select(id, 10, 1)->Top(), this->mFirst));
    }
    // One element more than the slot holds forces a replacement, made with exactly the requested
    // capacity.
    for (const auto& [id, capacity] : {std::pair{1, 11u}, {0, 12u}}) {
        EXPECT_TRUE(TypeParam::UnselectStack(1));
        EXPECT_EQ(this->Select(id, capacity, 1)->GetCapacity(), capacity);
    }

    // No slot, a slot that was never filled, and one past the last.
    for (const int32 slot : {-1, 2, 6}) {
        EXPECT_FALSE(TypeParam::UnselectStack(slot));
        EXPECT_FALSE(TypeParam::ReleaseStack(slot));
    }
    EXPECT_TRUE(TypeParam::ReleaseStack(0));
    EXPECT_FALSE(TypeParam::ReleaseStack(0));
    // Releasing discarded the enlarged stack of 100, so the default starts again at 85.
    EXPECT_EQ(this->Select(-1, 1, 0)->GetCapacity(), 85u);
}

TYPED_TEST(Stacks, DirectlyMadeStacksCountButLeaveTheSlotsAlone) {
    TypeParam* first = this->Select(0, 1, 0);
    first->Push(this->mFirst);
    TypeParam::UnselectStack(0);
    {
        // A deque adds elements without moving the earlier ones, so the count of live stacks rises
        // by exactly six.
        std::deque<TypeParam> direct;
        for (int i = 0; i < 6; ++i)
            direct.emplace_back(1);
        // With the count at its limit both calls return the default stack. The first also selects
        // it and reports 0; the second leaves the id at 4 although slot 4 stays empty, so the
        // pointer has to be compared too.
        EXPECT_EQ(this->Select(4, 500, 0), first);
        EXPECT_EQ(this->Select(4, 500, 4), first);
        EXPECT_FALSE(TypeParam::UnselectStack(0));
        EXPECT_FALSE(TypeParam::ReleaseStack(0));
    }
    // Slot 0 was still selected all along; it can be given back once the direct stacks are gone.
    EXPECT_TRUE(TypeParam::UnselectStack(0));
    EXPECT_TRUE(Same(*this->Select(0, 1, 0)->Top(), this->mFirst));
}

TYPED_TEST(Stacks, AFailedAllocationLeaksNothingAndLeavesThePoolUsable) {
    // The record and the elements, of the default stack and then of its larger successor.
    for (long request = 1; request <= 4; ++request) {
        AllocationWatch watch;
        watch.failAt = request;
        int32 id = 0;
        EXPECT_THROW(TypeParam::SelectStack(&id, 100), std::bad_alloc);
        watch.failAt = 0;
        EXPECT_EQ(TypeParam::SelectStack(&id, 100)->GetCapacity(), 100u);
        EXPECT_TRUE(TypeParam::ReleaseStack(0));
        // The one allocation without a release is the request that failed. Releasing slot 0 also
        // lets the next round start from an empty pool, so that `request` again counts from the
        // first step.
        EXPECT_EQ(watch.releases + 1, watch.allocations);
    }
}

TEST(MatrixStack, OperationsChangeTheTopAlone) {
    Samples samples;
    const Matrix44 other = samples.Any<Matrix44>();
    const Quaternion q = samples.Rotation();
    MatrixStack stack(2);
    stack.TranslateLocal({1, 2, 3});
    const Matrix44 below = Matrix44().SetTranslation(1, 2, 3);
    stack.PushCopy();
    stack.RotateX(0.1f);
    stack.RotateY(0.2f);
    stack.RotateZ(0.3f);
    stack.Rotate(q);
    stack.Multiply3x3(other);
    stack.ScaleRow0(2);
    stack.ScaleRow1(3);
    stack.ScaleRow2(4);
    // The same steps in the same order on a plain matrix, since the comparison allows no rounding
    // difference.
    Matrix44 expected = below;
    expected.RotateX(0.1f).RotateY(0.2f).RotateZ(0.3f).RotateByQuaternion(q).Multiply3x3(other).ScaleBasis(
        {2, 3, 4});
    EXPECT_TRUE(Same(*stack.Top(), expected));
    stack.LoadIdentity();
    EXPECT_TRUE(Same(*stack.Top(), Matrix44::Identity));
    stack.Pop();
    EXPECT_TRUE(Same(*stack.Top(), below));
}

TEST(TransformStack, OperationsChangeTheTopAlone) {
    // A third of a turn, which takes x to y, y to z and z to x.
    const Quaternion cycle = {0.5f, 0.5f, 0.5f, 0.5f};
    const Transform step = {{1, 0, 0}, Vector3::One, {1, 0, 0, 0}};
    TransformStack stack(2);
    stack.Scale({1, 2, 4});
    stack.Rotate(cycle);
    // Translate undoes the scale and then the rotation: {1, 4, 12} / {1, 2, 4} is {1, 2, 3}, which
    // the inverse of `cycle` takes to {2, 3, 1}.
    stack.Translate({1, 4, 12});
    const Transform below = {{2, 3, 1}, {1, 2, 4}, cycle};
    EXPECT_TRUE(Near(*stack.Top(), below));

    stack.PushCopy();
    // The child's move is turned by the top's rotation: `cycle` takes {1, 0, 0} to {0, 1, 0},
    // which is added to {2, 3, 1}.
    stack.ComposeChild(step);
    EXPECT_TRUE(Near(*stack.Top(), {{2, 4, 1}, below.scale, {0.5f, 0.5f, -0.5f, -0.5f}}));
    EXPECT_TRUE(Near(*stack.CopyFromBelow(), below));
    // Here `step` acts last: its half turn about x takes {2, 3, 1} to {2, -3, -1}, and its move
    // then adds 1 to x.
    stack.ComposeParent(step);
    EXPECT_TRUE(Near(*stack.Top(), {{3, -3, -1}, below.scale, {0.5f, -0.5f, 0.5f, -0.5f}}));
    stack.CopyFromBelow();
    stack.Rotate(step.rotation);
    stack.ScaleX(5);
    stack.ScaleY(6);
    stack.ScaleZ(7);
    EXPECT_TRUE(Near(*stack.Top(), {below.translation, {5, 12, 28}, {0.5f, -0.5f, 0.5f, -0.5f}}));

    stack.Pop();
    EXPECT_TRUE(Near(*stack.Top(), below));
    // A single element has nothing below it, so the identity is copied instead.
    EXPECT_TRUE(Same(*stack.CopyFromBelow(), Transform::Identity));
    stack.Pop();
    EXPECT_TRUE(Same(*stack.CopyFromBelow(), Transform::Identity));
}

} // namespace
} // namespace Zorv
