#include "ZorvStandard/DesignPatterns/HierarchicalStateMachine.h"

#include <utility>
#include <vector>

namespace Zorv {
namespace {

/// The state and its ancestors, the root last.
std::vector<HierarchicalState*> BranchOf(HierarchicalState* state) {
    std::vector<HierarchicalState*> branch;
    for (; state; state = state->parent)
        branch.push_back(state);
    return branch;
}

} // namespace

void HierarchicalStateMachine::SetInitialState(HierarchicalState* state) {
    if (!mCurrent)
        mCurrent = state;
}

void HierarchicalStateMachine::TransitionTo(HierarchicalState* target) {
    if (!target || !mCurrent)
        return;
    std::vector<HierarchicalState*> exited = BranchOf(mCurrent);
    std::vector<HierarchicalState*> entered = BranchOf(target);
    while (!exited.empty() && !entered.empty() && exited.back() == entered.back()) {
        exited.pop_back();
        entered.pop_back();
    }

    mCurrent = target;
    const auto run = [&](StateAction* action) {
        if (action)
            action->OnTransition(mCurrent, target);
    };
    for (const HierarchicalState* state : exited)
        run(state->exitAction);
    for (auto state = entered.rbegin(); state != entered.rend(); ++state)
        run((*state)->enterAction);
}

void HierarchicalStateMachine::DispatchEvent(uint32 event) {
    for (const HierarchicalState* state = mCurrent; state; state = state->parent) {
        if (state->handler && state->handler->HandleEvent(event))
            return;
    }
}

void HierarchicalStateMachine::DispatchPendingEvent() {
    if (const std::optional<uint32> event = std::exchange(mPendingEvent, std::nullopt))
        DispatchEvent(*event);
}

bool HierarchicalStateMachine::IsInStateOrSubstate(int32 id) const {
    for (const HierarchicalState* state = mCurrent; state; state = state->parent) {
        if (state->id == id)
            return true;
    }
    return false;
}

} // namespace Zorv
