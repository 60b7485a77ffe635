/*
 * Makes the camera and movement types known to the class registry, so that they can be reached by
 * name. One function does it all, in a fixed sequence: the platform groups (navigation, animation,
 * paths, rendering, UI) come first, then the enum and plain classes, then the components, and last
 * the NPC and effect types. A static flag turns later calls into no-ops.
 */
#include "actors/ActorsRegistration.h"

#include "actors/CameraAdapter.h"
#include "actors/CameraControl.h"
#include "actors/CameraDetector.h"
#include "actors/CameraEx.h"
#include "actors/CameraFX.h"
#include "actors/CameraFollow.h"
#include "actors/CameraTweenAction.h"
#include "actors/DefineMove.h"
#include "actors/EffectAdaptCamera.h"
#include "actors/FirstCameraController.h"
#include "actors/MoveAgent.h"
#include "actors/MoverBase.h"
#include "actors/NpcAndEffectsRegistration.h"
#include "actors/PlayerMoveAgent.h"
#include "actors/TargetFollow.h"
#include "platform/anim/AnimRegistration.h"
#include "platform/nav/NavRegistration.h"
#include "platform/path/PathRegistration.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/render/RenderRegistration.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"

namespace tessary {

void RegisterActorsTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that comes back here from one of the nested
    // registrations returns at once instead of registering twice.
    registered = true;
    RegisterNavTypes();
    RegisterAnimTypes();
    RegisterPathTypes();
    RegisterRenderClasses();
    RegisterUIClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    // The strings are the names exposed for the values, so renaming an enumerator in C++ leaves
    // them unchanged until edited here.
    r.Enum<MoveState>("MoveState")
        .Value("none", MoveState::none)
        .Value("idle", MoveState::idle)
        .Value("run", MoveState::run)
        .Doc("the animation a MoverBase last switched to");
    r.Register<DefineMove>("DefineMove", [](ClassBuilder<DefineMove>& c) {
        c.Doc("The navigation layer the move agents walk on.");
        // The unary plus turns the lambda into a plain function pointer.
        c.StaticProperty("GroundLayerName", +[] { return std::string(DefineMove::GroundLayerName); });
        c.StaticProperty("GroundLayerMask", +[] { return DefineMove::GroundLayerMask(); })
            .Doc("the index of the \"ground\" layer (-1 when no layer has that name)");
    });
    // Registered as a plain class under an explicit name, with its own Reflect as the builder
    // callback, unlike the components below, which are given by type alone.
    r.Register<CameraFxArgs>("CameraFxArgs", &CameraFxArgs::Reflect);
    RegisterComponent<CameraControl>();
    RegisterComponent<CameraFollow>();
    RegisterComponent<FirstCameraController>();
    RegisterComponent<CameraFX>();
    RegisterComponent<CameraEx>();
    RegisterComponent<CameraAdapter>();
    RegisterComponent<CameraDetector>();
    RegisterComponent<EffectAdaptCamera>();
    RegisterComponent<TargetFollow>();
    RegisterComponent<CameraTweenAction>();
    RegisterComponent<PlayerMoveAgent>();
    RegisterComponent<MoveAgent>();
    RegisterComponent<MoverBase>();
    RegisterNpcAndEffectsTypes();
}

}  // namespace tessary
