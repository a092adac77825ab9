#pragma once

#include "ZorvStandard/Types.h"

#include <optional>

namespace Zorv {

struct HierarchicalState;

class StateAction {
public:
    virtual ~StateAction() = default;
    /// The machine has already moved when this runs, so `current` is the target too.
    virtual void OnTransition(HierarchicalState* current, HierarchicalState* target) = 0;
};

class StateEventHandler {
public:
    virtual ~StateEventHandler() = default;
    /// False passes the event on to the parent state.
    virtual bool HandleEvent(uint32 event) = 0;
};

/// A node of a tree of states. Any of its pointers may be null.
struct HierarchicalState {
    StateAction* enterAction = nullptr;
    StateAction* exitAction = nullptr;
    StateEventHandler* handler = nullptr;
    int32 id = 0;
    HierarchicalState* parent = nullptr;
};

/// Is in one state and, through it, in all of that state's ancestors. States, actions and handlers stay the
/// caller's. One thread drives a machine.
class HierarchicalStateMachine {
public:
    /// Gives the machine its first state, without running any action. Ignored once it has one.
    void SetInitialState(HierarchicalState* state);

    /// Exits states from the inside out, then enters states from the outside in, sparing those that the two
    /// branches share. Does nothing for null or before the first state.
    void TransitionTo(HierarchicalState* target);

    /// Offers the event to the current state and then to each ancestor, until one handles it.
    void DispatchEvent(uint32 event);
    /// Keeps the event for DispatchPendingEvent, in place of any that still waits.
    void PostEvent(uint32 event) { mPendingEvent = event; }
    /// An event that a handler posts meanwhile waits for the next call.
    void DispatchPendingEvent();

    bool IsInState(int32 id) const { return mCurrent && mCurrent->id == id; }
    bool IsInStateOrSubstate(int32 id) const;
    /// 0 before the first state.
    int32 GetCurrentStateId() const { return mCurrent ? mCurrent->id : 0; }

private:
    HierarchicalState* mCurrent = nullptr;
    std::optional<uint32> mPendingEvent;
};

} // namespace Zorv
