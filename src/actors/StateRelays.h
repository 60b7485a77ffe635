#pragma once
// Animator-state relays (state behaviours) and the component that attaches them from a template:
//   StateMachineController  entering / leaving a state runs "AnimationEvent.OnStateEnter()" /
//                           "AnimationEvent.OnStateExit()" with slot 0 = stateName, slot 1 = the
//                           animator's object; once per entry, when the frame time spent in the
//                           state reaches its length, "AnimationEvent.OnStateOver()" (same slots)
//   StateMachinePlaySound   entering a state with soundId > 0 runs
//                           "AnimationEvent.OnStatePlaySound()" with slot 0 = the animator, 1 = soundId
//   AnimatorStateRelays     lists both per animator state; attaches them to the Animator on its
//                           object when created (or later by AttachTo)
//   TimeLineCallback        playFinish() (a timeline signal) runs "AnimationEvent.TimeLineComplete()"
//   DrawCardEvent           the clip event "DrawCard" runs "AnimationEvent.DrawCard()", slot 0 = its object
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

struct AnimationEvent;

class StateMachineController : public StateMachineBehaviour {
public:
    std::string stateName;
    bool over = false;
    float updatetime = 0.0f;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

class StateMachinePlaySound : public StateMachineBehaviour {
public:
    int soundId = 0;
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

class AnimatorStateRelays : public Behaviour {
    TESSARY_COMPONENT(AnimatorStateRelays, Behaviour)

public:
    struct Controller {
        std::string state;      // the animator state
        std::string stateName;  // the name the scripts get (the state's name when empty)
        friend bool operator==(const Controller&, const Controller&) = default;
        static void Reflect(ClassBuilder<Controller>& c);
    };
    struct Sound {
        std::string state;
        int soundId = 0;
        friend bool operator==(const Sound&, const Sound&) = default;
        static void Reflect(ClassBuilder<Sound>& c);
    };

    std::vector<Controller> controllers;
    std::vector<Sound> sounds;

    // Attaches the listed relays to the animator; false without one.
    bool AttachTo(Animator* animator);

    static void Reflect(ClassBuilder<AnimatorStateRelays>& c);

protected:
    void Awake() override;

private:
    bool attached_ = false;
};

class TimeLineCallback : public Behaviour {
    TESSARY_COMPONENT(TimeLineCallback, Behaviour)

public:
    void playFinish();
    static void Reflect(ClassBuilder<TimeLineCallback>& c);
};

class DrawCardEvent : public Behaviour {
    TESSARY_COMPONENT(DrawCardEvent, Behaviour)

public:
    void DrawCard(const AnimationEvent& e);
    static void Reflect(ClassBuilder<DrawCardEvent>& c);
};

}  // namespace tessary
