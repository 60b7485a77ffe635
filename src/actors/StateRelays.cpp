/*
 * Turns animator, timeline and clip callbacks into script runs. AnimatorStateRelays builds relay
 * objects from its two lists and hangs them on animator states; from then on the animator's enter,
 * update and exit calls drive them. StateMachineController keeps a timer and a latch between those
 * calls, while the other relays hold no running state. Each callback keeps its script chunk in a
 * function-local static, so one chunk serves all instances and is built on first use.
 */
#include "actors/StateRelays.h"

#include <memory>

#include "actors/AnimationRelay.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace tessary {

void StateMachineController::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    static ScriptChunk chunk("AnimationEvent.OnStateEnter()");
    // Rearms the latch and the timer, so that a state entered again can report its end again.
    over = false;
    updatetime = 0.0f;
    AnimationRelay::Run(chunk, stateName, animator.sceneObject()->GetHandle());
}

void StateMachineController::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int) {
    static ScriptChunk chunk("AnimationEvent.OnStateOver()");
    // After the end has been reported, further updates of a looping or held state do nothing until
    // the next entry.
    if (over) return;
    updatetime += static_cast<float>(Time::deltaTime());
    // With a length of 0.5 and frames of 0.2 the sums are 0.2, 0.4 and 0.6, so the third update
    // reports. A state left earlier runs only the exit script.
    if (updatetime < state.length) return;
    over = true;
    AnimationRelay::Run(chunk, stateName, animator.sceneObject()->GetHandle());
}

void StateMachineController::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    static ScriptChunk chunk("AnimationEvent.OnStateExit()");
    AnimationRelay::Run(chunk, stateName, animator.sceneObject()->GetHandle());
}

void StateMachinePlaySound::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    static ScriptChunk chunk("AnimationEvent.OnStatePlaySound()");
    // The default id 0 and negative ids mean no sound, so no script runs.
    if (soundId <= 0) return;
    AnimationRelay::Run(chunk, Handle<Animator>(&animator), soundId);
}

bool AnimatorStateRelays::AttachTo(Animator* animator) {
    if (!animator) return false;
    for (const auto& c : controllers) {
        // Every entry gets a relay of its own, because the timer and latch must not be shared
        // between states.
        auto relay = std::make_shared<StateMachineController>();
        relay->stateName = c.stateName.empty() ? c.state : c.stateName;
        animator->AddStateBehaviour(c.state, std::move(relay));
    }
    for (const auto& s : sounds) {
        auto relay = std::make_shared<StateMachinePlaySound>();
        relay->soundId = s.soundId;
        animator->AddStateBehaviour(s.state, std::move(relay));
    }
    return true;
}

void AnimatorStateRelays::Awake() {
    if (attached_) return;
    // Without an Animator the flag stays false.
    attached_ = AttachTo(sceneObject()->GetComponent<Animator>());
}

void TimeLineCallback::playFinish() {
    static ScriptChunk chunk("AnimationEvent.TimeLineComplete()");
    chunk.Run();
}

void DrawCardEvent::DrawCard(const AnimationEvent&) {
    static ScriptChunk chunk("AnimationEvent.DrawCard()");
    AnimationRelay::Run(chunk, sceneObject()->GetHandle());
}

void AnimatorStateRelays::Controller::Reflect(ClassBuilder<Controller>& c) {
    c.ValueType();
    c.Doc("A StateMachineController on an animator state.");
    c.Constructor<>();
    c.Field("state", &Controller::state);
    c.Field("stateName", &Controller::stateName).Doc("the name relayed (the state's own when empty)");
}

void AnimatorStateRelays::Sound::Reflect(ClassBuilder<Sound>& c) {
    c.ValueType();
    c.Doc("A StateMachinePlaySound on an animator state.");
    c.Constructor<>();
    c.Field("state", &Sound::state);
    c.Field("soundId", &Sound::soundId);
}

void AnimatorStateRelays::Reflect(ClassBuilder<AnimatorStateRelays>& c) {
    c.Doc("Attaches the state relays (OnStateEnter/Exit/Over, OnStatePlaySound) to its object's Animator.");
    c.Field("controllers", &AnimatorStateRelays::controllers);
    c.Field("sounds", &AnimatorStateRelays::sounds);
    c.Method("AttachTo", &AnimatorStateRelays::AttachTo).Args({"animator"});
}

void TimeLineCallback::Reflect(ClassBuilder<TimeLineCallback>& c) {
    c.Doc("Runs AnimationEvent.TimeLineComplete() when a timeline signal calls playFinish.");
    c.Method("playFinish", &TimeLineCallback::playFinish);
}

void DrawCardEvent::Reflect(ClassBuilder<DrawCardEvent>& c) {
    c.Doc("Relays the clip event DrawCard to AnimationEvent.DrawCard().");
}

}  // namespace tessary
