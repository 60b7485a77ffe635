#pragma once
// PatchStateNode: the common part of the update flow's states. A state keeps its machine, reads and
// writes the blackboard, and runs its waiting work as one resumable task on the persistent task host
// (CoroutineMono.instance). Leaving the state, or destroying the machine, stops that task, so a task
// never resumes into a state (or an operation) that is gone.
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/fsm/IStateNode.h"
#include "platform/fsm/StateMachine.h"
#include "platform/scene/Handle.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/TaskScheduler.h"

namespace tessary {

class Behaviour;
class UserEventOffer;

class PatchStateNode : public IStateNode {
public:
    ~PatchStateNode() override;

    void OnCreate(StateMachine* machine) override { _machine = machine; }
    void OnUpdate() override {}
    void OnExit() override { StopTask(); }

protected:
    // Starts `task` on the task host (creating the host in the current world when there is none).
    void StartTask(Task task);
    void StopTask();

    std::string Text(std::string_view key) const;
    void SetValue(std::string_view key, BlackboardValue value) {
        _machine->SetBlackboardValue(key, std::move(value));
    }

    // The operation running the machine (null in a machine without one, as in some tests).
    UserEventOffer* Operation() const;
    // Tells the operation which user event the failure this state just reported offers as its retry.
    template <class TUserEvent>
    void OfferRetry() const;

    StateMachine* _machine = nullptr;

private:
    void Offer(const std::type_info& userEvent) const;

    TaskHandle task_;
    Handle<Behaviour> host_;
};

template <class TUserEvent>
void PatchStateNode::OfferRetry() const {
    Offer(typeid(TUserEvent));
}

}  // namespace tessary
