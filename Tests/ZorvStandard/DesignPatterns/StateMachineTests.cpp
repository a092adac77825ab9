/*
 * Tests a state machine whose states form trees, using states that write each call into one shared
 * trace string. A transition runs the exit actions from the current state upwards and the entry
 * actions down to the target, while an event climbs from the current state through its parents.
 * Each test drives the machine and then compares and empties the trace, so both the calls and
 * their order are fixed.
 */
#include "ZorvStandard/DesignPatterns/HierarchicalStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace Zorv {
namespace {

/// The trees A(B(C), D) and E(F). Each state writes "+X" on entry, "-X" on exit and "?X" for an event.
class StateMachine : public testing::Test {
protected:
    struct Action : StateAction {
        Action(StateMachine& test, std::string text) : test(test), text(std::move(text)) {}
        void OnTransition(HierarchicalState* current, HierarchicalState* target) override {
            EXPECT_EQ(current, target);
            // While an exit or entry action runs, the machine must already or still report the
            // state that the action belongs to.
            EXPECT_TRUE(test.mMachine.IsInState(target->id));
            test.mTrace += text;
        }
        StateMachine& test;
        std::string text;
    };

    /// Handles the event that equals its own id.
    struct State : HierarchicalState, StateEventHandler {
        // The base receives the addresses of entry and exit before those members are built, which
        // is fine as long as it only stores them.
        State(StateMachine& test, char name, State* parent)
            : HierarchicalState{&entry, &exit, this, name, parent},
              entry(test, {'+', name}),
              exit(test, {'-', name}) {}
        bool HandleEvent(uint32 event) override {
            entry.test.mTrace += {'?', static_cast<char>(id)};
            // Lets a test act in the middle of a dispatch, for example to post another event.
            if (onEvent)
                onEvent();
            // True ends the climb; false passes the event to the parent.
            return static_cast<int32>(event) == id;
        }
        Action entry;
        Action exit;
        std::function<void()> onEvent;
    };

    std::string TakeTrace() { return std::exchange(mTrace, ""); }

    std::string mTrace;
    HierarchicalStateMachine mMachine;
    State mA{*this, 'A', nullptr}, mB{*this, 'B', &mA}, mC{*this, 'C', &mB}, mD{*this, 'D', &mA};
    State mE{*this, 'E', nullptr}, mF{*this, 'F', &mE};
};

TEST_F(StateMachine, DoesNothingBeforeItsFirstState) {
    mMachine.TransitionTo(&mC);
    mMachine.DispatchEvent('C');
    // Id 0 stands for no state, yet asking whether the machine is in state 0 still gives false.
    EXPECT_EQ(mMachine.GetCurrentStateId(), 0);
    EXPECT_FALSE(mMachine.IsInState(0) || mMachine.IsInStateOrSubstate(0));

    mMachine.SetInitialState(&mC);
    // Only the first initial state counts, and it is set without running entry actions.
    mMachine.SetInitialState(&mD);
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(mMachine.GetCurrentStateId(), 'C');
    EXPECT_TRUE(mMachine.IsInStateOrSubstate('A') && mMachine.IsInStateOrSubstate('C'));
    EXPECT_FALSE(mMachine.IsInState('A') || mMachine.IsInStateOrSubstate('D'));
}

TEST_F(StateMachine, ExitsOutwardsThenEntersInwardsSparingCommonAncestors) {
    mMachine.SetInitialState(&mC);
    // This state has neither actions nor a handler, so passing through it leaves no mark in the
    // trace.
    HierarchicalState bare{.id = 'G', .parent = &mF};
    const std::pair<HierarchicalState*, const char*> steps[] = {
        {&mC, ""},     {nullptr, ""}, {&mD, "-C-B+D"},       {&mC, "-D+B+C"},
        {&mA, "-C-B"}, {&mC, "+B+C"}, {&bare, "-C-B-A+E+F"}, {&mE, "-F"},
    };
    for (const auto& [target, trace] : steps) {
        mMachine.TransitionTo(target);
        EXPECT_EQ(TakeTrace(), trace);
    }
}

TEST_F(StateMachine, EventsRiseUntilOneStateHandlesThem) {
    mMachine.SetInitialState(&mC);
    mMachine.DispatchEvent('B');
    EXPECT_EQ(TakeTrace(), "?C?B");
    // A state without a handler is skipped. A then declines 'B' and has no parent, so the event is
    // dropped.
    mB.handler = nullptr;
    mMachine.DispatchEvent('B');
    EXPECT_EQ(TakeTrace(), "?C?A");
}

TEST_F(StateMachine, OnlyTheLatestPostedEventIsDispatchedAndOnlyOnce) {
    mMachine.SetInitialState(&mC);
    mMachine.PostEvent('A');
    mMachine.PostEvent('B');
    EXPECT_EQ(TakeTrace(), "");
    // The event posted while B handles its own must survive that dispatch. If the pending slot
    // were cleared only afterwards, 'C' would be lost and the second trace empty.
    mB.onEvent = [&] { mMachine.PostEvent('C'); };
    for (const char* trace : {"?C?B", "?C", ""}) {
        mMachine.DispatchPendingEvent();
        EXPECT_EQ(TakeTrace(), trace);
    }
}

} // namespace
} // namespace Zorv
