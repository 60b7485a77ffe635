/*
 * Enters the NPC, run-track, animation relay, scene effect, compass and line types into the
 * reflection registry in a single pass. Plain data types are registered with an explicit name and
 * their Reflect function, while components go through RegisterComponent by type alone. Within each
 * group the data types come before the components, and the physics and curve types are pulled in
 * ahead of the groups they precede. Animation events, a timeline message and a dialogue clip type
 * are hooked up along the way.
 */
#include "actors/NpcAndEffectsRegistration.h"

#include "actors/AdventureChangeMask.h"
#include "actors/AnimationEventView.h"
#include "actors/CompassPointTargetX.h"
#include "actors/DrawLine.h"
#include "actors/Enviroment.h"
#include "actors/PixelProcess.h"
#include "actors/ProjectorShadow.h"
#include "actors/RandomThunder.h"
#include "actors/SceneTweaks.h"
#include "actors/ShakeComponent.h"
#include "actors/TweenChange.h"
#include "actors/DoAnimationAction.h"
#include "actors/PlayerDialogTrack.h"
#include "actors/StateRelays.h"
#include "actors/HookData.h"
#include "actors/HookNpcManager.h"
#include "actors/MainRunData.h"
#include "actors/NpcCollider.h"
#include "actors/NpcHook.h"
#include "actors/NpcTrigger.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/anim/AnimationClip.h"
#include "platform/scene/SceneReflection.h"
#include "ui/effects/CurveReflection.h"

namespace tessary {

void RegisterNpcAndEffectsTypes() {
    // The flag is set before the work starts, so a nested call returns at once instead of
    // registering twice. It is a plain bool without a lock, so calls have to come from one thread.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterPhysicsTypes();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<MainRunTriggerType>("MainRunTriggerType")
        .Value("Create", MainRunTriggerType::Create)
        .Value("Fight", MainRunTriggerType::Fight)
        .Value("CreateAndFight", MainRunTriggerType::CreateAndFight)
        .Doc("what happens at a run-track point");
    r.Register<NpcTrigger::TTransform>("NpcTriggerTTransform", &NpcTrigger::TTransform::Reflect);
    r.Register<MonsterCfg>("MonsterCfg", &MonsterCfg::Reflect);
    r.Register<MonsterData>("MonsterData", &MonsterData::Reflect);
    // There are two structs called MonsterData. The one nested in MainRun gets a qualified name so
    // that it does not share the name used on the line above.
    r.Register<MainRun::MonsterData>("MainRun.MonsterData", &MainRun::MonsterData::Reflect);
    r.Register<NpcItem>("NpcItem", &NpcItem::Reflect);
    RegisterComponent<NpcTrigger>();
    RegisterComponent<NpcCollider>();
    RegisterComponent<AdventureChangeMask>();
    RegisterComponent<NpcHook>();
    RegisterComponent<MainRunMonster>();
    RegisterComponent<MainRun::MainRunTriggerItem>();
    RegisterComponent<MainRunPlayerTrigger>();
    RegisterComponent<HookData>();
    RegisterComponent<HookPieceData>();
    RegisterComponent<HookPathIndex>();
    RegisterComponent<BuildNavMesh>();
    RegisterComponent<HookNpcManager>();

    // These nested types join the outer and inner names without a dot, unlike MainRun.MonsterData,
    // so a lookup by name needs this exact spelling.
    r.Register<AnimatorStateRelays::Controller>("AnimatorStateRelaysController", &AnimatorStateRelays::Controller::Reflect);
    r.Register<AnimatorStateRelays::Sound>("AnimatorStateRelaysSound", &AnimatorStateRelays::Sound::Reflect);
    RegisterComponent<AnimationEventView>();
    // A static call that belongs to the class as a whole, made once here under the guard at the
    // top.
    AnimationEventView::RegisterEvents();
    RegisterComponent<AnimatorStateRelays>();
    // The message is tied to the method by this string. Renaming the C++ method leaves the message
    // name as it is, and changing the string cuts off senders that use the old one.
    RegisterMessage(TimeLineCallback::StaticType(), "playFinish", &TimeLineCallback::playFinish);
    RegisterComponent<TimeLineCallback>();
    RegisterComponent<DrawCardEvent>();
    // The handler is a template argument, and the string is the event name it answers to; the two
    // can differ.
    RegisterAnimationEvent<DrawCardEvent, &DrawCardEvent::DrawCard>("DrawCard");
    RegisterComponent<DoAnimationAction>();
    // Adds a timeline clip type rather than a component, and keeps a run-once flag of its own.
    TimeLineExt::RegisterPlayDialogAsset();

    RegisterCurveTypes();
    r.Register<ShakeData>("ShakeData", &ShakeData::Reflect);
    r.Register<RenderData>("RenderData", &RenderData::Reflect);
    r.Register<ChangeValueItem>("ChangeValueItem", &ChangeValueItem::Reflect);
    RegisterComponent<ShakeComponent>();
    RegisterComponent<y_shake>();
    RegisterComponent<Enviroment>();
    RegisterComponent<RandomThunder>();
    RegisterComponent<TweenChangeMaterialValue>();
    RegisterComponent<TweenChangeSkeletonValue>();
    RegisterComponent<TweenChangeRunner>();
    RegisterComponent<PixelProcess>();
    RegisterComponent<ProjectorShadow>();
    RegisterComponent<ChangeMaterialBlock>();
    RegisterComponent<Rotate>();
    RegisterComponent<StaticBatch>();

    RegisterComponent<CompassPointTargetX>();
    RegisterComponent<DrawLine>();
}

}  // namespace tessary
