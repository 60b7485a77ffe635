/*
 * Makes the animation enums, records and components known to the class registry, once per process,
 * with the scene classes registered before them.
 */
#include "platform/anim/AnimRegistration.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterAnimTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call made from within the registrations below returns at
    // once.
    registered = true;
    // The scene classes come first because the components below build on them: Animation, for one,
    // derives from Behaviour.
    RegisterSceneClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    // The quoted names are separate from the C++ enumerators. Renaming an enumerator does not
    // change the registered name, and a new enumerator is unknown to the registry until it gets
    // its own Value line.
    r.Enum<AnimatorConditionMode>("AnimatorConditionMode")
        .Value("If", AnimatorConditionMode::If)
        .Value("IfNot", AnimatorConditionMode::IfNot)
        .Value("Greater", AnimatorConditionMode::Greater)
        .Value("Less", AnimatorConditionMode::Less)
        .Value("Equals", AnimatorConditionMode::Equals)
        .Value("NotEqual", AnimatorConditionMode::NotEqual);
    r.Enum<AnimatorParameterType>("AnimatorParameterType")
        .Value("Float", AnimatorParameterType::Float)
        .Value("Int", AnimatorParameterType::Int)
        .Value("Bool", AnimatorParameterType::Bool)
        .Value("Trigger", AnimatorParameterType::Trigger);
    // Records are registered under an explicit name, while the components further down pass only
    // their type.
    r.Register<AnimationEvent>("AnimationEvent");
    r.Register<AnimationClip>("AnimationClip");
    r.Register<AnimatorState>("AnimatorState");
    r.Register<AnimatorCondition>("AnimatorCondition");
    r.Register<AnimatorTransition>("AnimatorTransition");
    r.Register<AnimatorParameter>("AnimatorParameter");
    r.Register<AnimatorStateInfo>("AnimatorStateInfo");
    r.Register<TimelineSignal>("TimelineSignal");
    r.Register<TimelineClip>("TimelineClip");
    r.Register<SkeletonAnimationInfo>("SkeletonAnimationInfo");
    r.Register<TrackEntry>("TrackEntry");
    RegisterComponent<Animator>();
    RegisterComponent<Animation>();
    RegisterComponent<PlayableDirector>();
    RegisterComponent<SkeletonAnimation>();
    RegisterComponent<SkeletonGraphic>();
}

}  // namespace tessary
