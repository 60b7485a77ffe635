/*
 * Registers the script utility types with the class registry in a single guarded pass.
 */
#include "scriptutil/ScriptUtilRegistration.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "scriptutil/AutoPvp.h"
#include "scriptutil/LuaField.h"
#include "scriptutil/LuaUtilAnimation.h"
#include "scriptutil/LuaUtilCamera.h"
#include "scriptutil/LuaUtilMovement.h"
#include "scriptutil/LuaUtilRaycasts.h"
#include "scriptutil/LuaUtilSceneEffects.h"
#include "scriptutil/LuaUtilTweens.h"
#include "scriptutil/LuaUtilUI.h"
#include "scriptutil/SimulateExecuteEvents.h"

namespace tessary {

void RegisterScriptUtilTypes() {
    // The flag is set before the work, so a call made from within one of the registrations returns
    // at once instead of starting over. It is a plain bool, so first calls must not run on two
    // threads together.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterLuaUtilCamera();
    RegisterLuaUtilMovement();
    RegisterLuaUtilRaycasts();
    RegisterLuaUtilAnimation();
    RegisterLuaUtilSceneEffects();
    RegisterLuaUtilUI();
    RegisterLuaUtilTweens();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<LuaFieldItem>("LuaFieldItem", &LuaFieldItem::Reflect);
    RegisterComponent<LuaField>();
    r.Register<SimulateExecuteEvents>("SimulateExecuteEvents", &SimulateExecuteEvents::Reflect);
    RegisterComponent<AutoPvp>();
}

}  // namespace tessary
