#pragma once
// PlayUIAnimation: one-shot actions attached to a time of a named clip of its node's animator.
// AddEvent adds a clip event calling "FireLuaEvent" with a fresh id (shared counter across
// instances); FireLuaEvent logs "FireLuaEvent: <id>", runs the action of that id once, releases
// it and removes its events from the clip. Destroying the component releases the pending actions;
// events left on the clips then only log when they fire.
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class PlayUIAnimation : public Behaviour {
    TESSARY_COMPONENT(PlayUIAnimation, Behaviour)

public:
    struct ClipElement {
        int id = 0;
        std::string clip;  // the clip's name in the animator
        AnimationEvent animationEvent;
        LuaFunction action;
    };

    static void Reflect(ClassBuilder<PlayUIAnimation>& c);
    // Registers the clip-event receiver (once).
    static void RegisterEventReceiver();

    void AddEvent(const std::string& name, LuaFunction action, float time);
    void FireLuaEvent(int id);

    std::vector<ClipElement> clipElements;
    static inline int unid = 0;
    Handle<Animator> animator;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClipEvent(const AnimationEvent& e) { FireLuaEvent(e.intParameter); }
};

}  // namespace tessary
