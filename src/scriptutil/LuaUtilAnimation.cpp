/*
 * Lets scripts drive and query the animation components of scene objects: Animator triggers and
 * clips, timelines, skeleton animations and the dead, revive and frozen states of an
 * AnimationEventView. Each function finds its component anew or takes it as an argument, and keeps
 * nothing between calls. Commands throw when the component is absent, while the clip, timeline and
 * skeleton length queries answer false or 0. RegisterLuaUtilAnimation binds the functions to
 * LuaUtil under the same names.
 */
#include "scriptutil/LuaUtilAnimation.h"

#include <stdexcept>

#include "actors/AnimationEventView.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/anim/SkeletonAnimation.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilArgs.h"

namespace tessary {

namespace {

using luautil::Require;

// Shared lookup for ProcessDead, Revive and Frozen. Each passes its own name, so the error names
// the function the script called.
AnimationEventView& EventView(SceneObject* go, const char* function) {
    AnimationEventView* view = Require(go, function).GetComponent<AnimationEventView>();
    if (!view) throw std::runtime_error(std::string("LuaUtil.") + function + ": " + go->name() + " has no AnimationEventView");
    return *view;
}

}  // namespace

void LuaUtilAnimation::ProcessDead(SceneObject* go) { EventView(go, "ProcessDead").dead = true; }

void LuaUtilAnimation::Revive(SceneObject* go) {
    // Undoes ProcessDead by clearing dead, and raises revive as a separate flag, which no function
    // here lowers again.
    AnimationEventView& view = EventView(go, "Revive");
    view.dead = false;
    view.revive = true;
}

void LuaUtilAnimation::Frozen(SceneObject* go, bool isIce) {
    AnimationEventView& view = EventView(go, "Frozen");
    if (isIce)
        view.Ice();
    else
        view.BackToIce();
}

void LuaUtilAnimation::SetAnimationTrigger(SceneObject* go, const std::string& trigger) {
    Animator* animator = Require(go, "SetAnimationTrigger").GetComponent<Animator>();
    if (!animator) throw std::runtime_error("LuaUtil.SetAnimationTrigger: " + go->name() + " has no Animator");
    // A request still pending for the same trigger is dropped before it is set anew.
    animator->ResetTrigger(trigger);
    animator->SetTrigger(trigger);
}

bool LuaUtilAnimation::HasAnimClip(Animator* anim, const std::string& name) {
    return anim && anim->FindClip(name) != nullptr;
}

float LuaUtilAnimation::GetAnimClipLength(Animator* anim, const std::string& name) {
    // A clip of zero length gives the same 0 as a missing one; HasAnimClip tells the two apart.
    const AnimationClip* clip = anim ? anim->FindClip(name) : nullptr;
    return clip ? clip->length : 0.0f;
}

float LuaUtilAnimation::GetCurAnimatorStatusTime(SceneObject* go) {
    // The search reaches below go, unlike SetAnimationTrigger, which looks only on the object
    // itself.
    Animator* animator = Require(go, "GetCurAnimatorStatusTime").GetComponentInChildren<Animator>();
    if (!animator) throw std::runtime_error("LuaUtil.GetCurAnimatorStatusTime: no Animator in " + go->name());
    return animator->GetCurrentAnimatorStateInfo(0).length;
}

float LuaUtilAnimation::GetTimeLineDuration(SceneObject* obj) {
    auto* director = Require(obj, "GetTimeLineDuration", "obj").GetComponentInChildren<PlayableDirector>();
    // A missing director is an ordinary case and yields 0, unlike the missing Animator above,
    // which throws.
    return director ? director->duration : 0.0f;
}

void LuaUtilAnimation::PlaySkeletonAnimation(SkeletonAnimation* animation, const std::string& animName, bool loop) {
    if (!animation) throw std::invalid_argument("LuaUtil.PlaySkeletonAnimation: animation is nil");
    // Each call uses track 0, so successive calls address the same track instead of layering
    // animations.
    animation->SetAnimation(0, animName, loop);
}

void LuaUtilAnimation::PlayUiSkeletonAnimation(SkeletonGraphic* graphic, const std::string& animName, bool loop) {
    if (!graphic) throw std::invalid_argument("LuaUtil.PlayUiSkeletonAnimation: graphic is nil");
    graphic->SetAnimation(0, animName, loop);
}

float LuaUtilAnimation::GetSkeletonAnimationLength(SkeletonAnimation* animation, const std::string& animName) {
    // A nil skeleton gives 0 here although PlaySkeletonAnimation throws for it, so a 0 does not
    // show that the animation can be played.
    return animation ? animation->GetAnimationDuration(animName) : 0.0f;
}

void RegisterLuaUtilAnimation() {
    // The names in Args follow the C++ parameter order, so a changed signature needs its list
    // changed with it.
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilAnimation;
        c.StaticMethod("ProcessDead", &S::ProcessDead).Args({"go"}).Doc("AnimationEventView: dead");
        c.StaticMethod("Revive", &S::Revive).Args({"go"}).Doc("AnimationEventView: not dead, revive");
        c.StaticMethod("Frozen", &S::Frozen).Args({"go", "isIce"}).Doc("AnimationEventView: freeze or thaw");
        c.StaticMethod("SetAnimationTrigger", &S::SetAnimationTrigger)
            .Args({"go", "trigger"})
            .Doc("resets, then sets the trigger on go's Animator");
        c.StaticMethod("HasAnimClip", &S::HasAnimClip).Args({"anim", "name"}).Doc("false for a nil animator");
        c.StaticMethod("GetAnimClipLength", &S::GetAnimClipLength)
            .Args({"anim", "name"})
            .Doc("seconds; 0 for a nil animator or a missing clip");
        c.StaticMethod("GetCurAnimatorStatusTime", &S::GetCurAnimatorStatusTime)
            .Args({"go"})
            .Doc("length of the current state (layer 0) of the first Animator in go's children");
        c.StaticMethod("GetTimeLineDuration", &S::GetTimeLineDuration)
            .Args({"obj"})
            .Doc("duration of the first timeline below obj, or 0");
        c.StaticMethod("PlaySkeletonAnimation", &S::PlaySkeletonAnimation).Args({"animation", "animName", "loop"});
        c.StaticMethod("PlayUiSkeletonAnimation", &S::PlayUiSkeletonAnimation).Args({"graphic", "animName", "loop"});
        c.StaticMethod("GetSkeletonAnimationLength", &S::GetSkeletonAnimationLength)
            .Args({"animation", "animName"})
            .Doc("seconds, or 0");
    });
}

}  // namespace tessary
