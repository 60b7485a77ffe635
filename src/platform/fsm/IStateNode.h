#pragma once
// One state of a StateMachine. The machine creates one object per state class
// and calls OnCreate once, right after adding it; OnEnter/OnExit bracket each
// stay in the state and OnUpdate runs once per StateMachine::Update while current.
namespace tessary {

class StateMachine;

class IStateNode {
public:
    virtual ~IStateNode() = default;
    virtual void OnCreate(StateMachine* machine) = 0;
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;
};

}  // namespace tessary
