#pragma once
// The animation family of native.LuaUtil: animator triggers and clips, timelines, skeleton
// animations, and the character effects of AnimationEventView (dead, revive, frozen).
#include <string>

#include "platform/scene/SceneObject.h"

namespace tessary {

class Animator;
class SkeletonAnimation;
class SkeletonGraphic;

struct LuaUtilAnimation {
    static void ProcessDead(SceneObject* go);
    static void Revive(SceneObject* go);
    static void Frozen(SceneObject* go, bool isIce);
    static void SetAnimationTrigger(SceneObject* go, const std::string& trigger);
    static bool HasAnimClip(Animator* anim, const std::string& name);
    static float GetAnimClipLength(Animator* anim, const std::string& name);
    static float GetCurAnimatorStatusTime(SceneObject* go);
    static float GetTimeLineDuration(SceneObject* obj);
    static void PlaySkeletonAnimation(SkeletonAnimation* animation, const std::string& animName, bool loop);
    static void PlayUiSkeletonAnimation(SkeletonGraphic* graphic, const std::string& animName, bool loop);
    static float GetSkeletonAnimationLength(SkeletonAnimation* animation, const std::string& animName);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilAnimation();

}  // namespace tessary
