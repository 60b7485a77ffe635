/*
 * Turns held W, A, S and D keys into short walks of a MoveAgent and switches an Animator between
 * its idle and run triggers. Awake fills in whichever of the two handles is still unset, and
 * Update polls the keys each frame. Play is a separate entry that Update does not call, so walking
 * by key does not change the animation by itself.
 */
#include "actors/MoverBase.h"

#include "actors/MoveAgent.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {
namespace {

const char* TriggerOf(MoveState state) {
    switch (state) {
        case MoveState::idle: return MoverBase::IdleTrigger;
        case MoveState::run: return MoverBase::RunTrigger;
        case MoveState::none: break;
    }
    return nullptr;
}

}  // namespace

void MoverBase::Awake() {
    if (!agent.TryGet()) agent = sceneObject()->GetComponent<MoveAgent>();
    if (!animator.TryGet()) animator = sceneObject()->GetComponent<Animator>();
}

// Going from run to idle resets "run" and then sets "idle", so a "run" trigger the animator has
// not used yet cannot fire later. The state is recorded even without an animator.
void MoverBase::Play(MoveState state) {
    if (state == preanimation) return;
    Animator* anim = animator.TryGet();
    if (anim) {
        if (const char* previous = TriggerOf(preanimation)) anim->ResetTrigger(previous);
    }
    preanimation = state;
    if (anim) {
        if (const char* trigger = TriggerOf(state)) anim->SetTrigger(trigger);
    }
}

void MoverBase::Update() {
    MoveAgent* a = agent.TryGet();
    if (!a) return;
    static constexpr struct {
        KeyCode key;
        Vector3 direction;
    } kKeys[] = {{KeyCode::W, Vector3::forward()},
                 {KeyCode::A, Vector3::left()},
                 {KeyCode::S, Vector3::back()},
                 {KeyCode::D, Vector3::right()}};
    // Array order is priority: with W and D both held only W counts, so there are no diagonals. At
    // the default teststep of 0.5 the destination lies half a unit from the current position.
    for (const auto& k : kKeys) {
        if (Input::GetKey(k.key)) {
            a->SetDestination(transform()->position() + k.direction * teststep, nullptr);
            return;
        }
    }
}

void MoverBase::Reflect(ClassBuilder<MoverBase>& c) {
    c.Doc("Drives a MoveAgent from the W, A, S, D keys and switches the idle / run animation.");
    c.Field("agent", &MoverBase::agent);
    c.Field("animator", &MoverBase::animator);
    c.Field("preanimation", &MoverBase::preanimation);
    c.Field("teststep", &MoverBase::teststep).Doc("length of one key step");
    c.Method("Play", &MoverBase::Play).Args({"state"});
}

}  // namespace tessary
