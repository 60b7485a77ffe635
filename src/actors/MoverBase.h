#pragma once
// MoverBase: a keyboard driver for a MoveAgent on the same object (W, A, S, D walk one `teststep`
// towards world forward, left, back or right), and the idle / run trigger switch of its animator.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Animator;
class MoveAgent;

enum class MoveState : int { none = -1, idle = 0, run = 1 };

class MoverBase : public Behaviour {
    TESSARY_COMPONENT(MoverBase, Behaviour)

public:
    static constexpr const char* IdleTrigger = "idle";
    static constexpr const char* RunTrigger = "run";

    Handle<MoveAgent> agent;
    Handle<Animator> animator;
    MoveState preanimation = MoveState::none;
    float teststep = 0.5f;

    // Switches the animator to the state's trigger (nothing when it is already the current one).
    void Play(MoveState state);

    static void Reflect(ClassBuilder<MoverBase>& c);

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace tessary
