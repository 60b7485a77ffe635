/*
 * Gives scripts one-call access to components in the scene: a function takes an object from the
 * script, finds the component on it or below it, and passes the arguments on. A missing component
 * is treated in different ways, so check before relying on one: the lookups through ComponentOf
 * and FirstBelow and the video calls throw, ChangeDayTime logs and returns, SetNpcHook adds the
 * component, and the mask functions answer with a fallback value. The tint functions get their
 * targets from Blocks, and mask UIDs link them: a UID returned by one can be given to
 * GetAdventureScreenMaterialColor. No state is kept here between calls.
 */
#include "scriptutil/LuaUtilSceneEffects.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/AdventureChangeMask.h"
#include "actors/Enviroment.h"
#include "actors/NpcHook.h"
#include "actors/NpcTrigger.h"
#include "actors/PixelProcess.h"
#include "actors/SceneTweaks.h"
#include "actors/TweenChange.h"
#include "platform/fx/VideoPlayer.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilArgs.h"
#include "script/ScriptHost.h"

namespace tessary {

namespace {

using luautil::Require;

// Returns a reference so that callers can chain a call without a test of their own; a missing
// component becomes an exception that names the script function and the object. The strings passed
// in exist only for those messages, so keep them equal to the registered names.
template <class T>
T& ComponentOf(SceneObject* go, const char* function, const char* argument = "go") {
    T* found = Require(go, function, argument).GetComponent<T>();
    if (!found)
        throw std::runtime_error(std::string("LuaUtil.") + function + ": " + go->name() + " has no " +
                                 std::string(T::StaticTypeName()));
    return *found;
}

// The first one on the object or below it (active objects only).
template <class T>
T& FirstBelow(SceneObject* go, const char* function) {
    // The argument name is fixed to "sceneObject" because the PixelProcess functions, which are
    // its callers, all name their parameter that way.
    T* found = Require(go, function, "sceneObject").GetComponentInChildren<T>(false);
    if (!found)
        throw std::runtime_error(std::string("LuaUtil.") + function + ": no " + std::string(T::StaticTypeName()) +
                                 " in " + go->name());
    return *found;
}

// Every ChangeMaterialBlock on the object and below it, inactive ones included.
std::vector<ChangeMaterialBlock*> Blocks(SceneObject* go, const char* function, const char* argument) {
    // The result may be empty. The callers only loop over it, so an object without blocks is not
    // an error and simply nothing is tinted.
    return Require(go, function, argument).GetComponentsInChildren<ChangeMaterialBlock>(true);
}

}  // namespace

void LuaUtilSceneEffects::SetEnviromentTrigger(int index) {
    // The index goes on as it came, with no range check at this level.
    if (Enviroment* env = Enviroment::GetInstance()) env->SetTrigger(index);
}

// Calling this again for the same object reconfigures the hook it already has, so one object does
// not collect several hooks that would compete to move it.
void LuaUtilSceneEffects::SetNpcHook(SceneObject* go, float moveRadius, float minDistance, float minDuration,
                                     float maxDuration, float moveSpeed, float x, float y, float z) {
    SceneObject& npc = Require(go, "SetNpcHook");
    NpcHook* hook = npc.GetComponent<NpcHook>();
    if (!hook) hook = npc.AddComponent<NpcHook>();
    hook->moveRadius = moveRadius;
    hook->minMoveDistance = minDistance;
    hook->minDuration = minDuration;
    hook->maxDuration = maxDuration;
    hook->moveSpeed = moveSpeed;
    hook->SetCenterPosition(Vector3(x, y, z));
    // Started last, so that the hook begins with the radius, times, speed and centre of this call
    // and not with defaults or the values of an earlier call.
    hook->StartStatus();
}

void LuaUtilSceneEffects::RemoveNpcHook(SceneObject* go) {
    auto& hook = ComponentOf<NpcHook>(go, "RemoveNpcHook");
    // Disabled before it is handed to Destroy; the reference must not be used after that.
    hook.SetIsDisable(true);
    Destroy(&hook);
}

void LuaUtilSceneEffects::SetNpcActive(SceneObject* npcObj, bool active) {
    ComponentOf<NpcTrigger>(npcObj, "SetNpcActive", "npcObj").SetActive(active);
}

// There are two kinds of empty result: without a script host no table can be made and a default
// LuaTable is returned, while a null sceneObject gives a real, empty table from the host.
LuaTable LuaUtilSceneEffects::GetAllNpc(SceneObject* sceneObject) {
    LuaEnv* env = ScriptHost::Get();
    if (!env) return {};
    LuaTable all = env->NewTable();
    if (!sceneObject) return all;
    // Lua sequences start at 1, so three triggers fill keys 1, 2 and 3 without gaps and scripts
    // can use ipairs or the length operator on the result.
    std::int64_t key = 1;
    for (NpcTrigger* trigger : sceneObject->GetComponentsInChildren<NpcTrigger>(true)) {
        LuaTable entry = env->NewTable();
        entry.Set("id", trigger->npcId);
        entry.Set("obj", trigger->sceneObject());
        all.Set(key++, entry);
    }
    return all;
}

void LuaUtilSceneEffects::SetPixelProcess(SceneObject* sceneObject, const Vector3& position, float distance) {
    // The component is searched for again on each call and nothing is cached. The search skips
    // inactive objects, so a PixelProcess on a switched-off object counts as missing and the call
    // throws.
    FirstBelow<PixelProcess>(sceneObject, "SetPixelProcess").SetTargetPosition(position, distance);
}

void LuaUtilSceneEffects::SetPixelProcessStatus(SceneObject* sceneObject, int status) {
    // Any number is kept: the ring treats statuses other than Spread and Back as "reset".
    FirstBelow<PixelProcess>(sceneObject, "SetPixelProcessStatus")
        .SetStatus(static_cast<PixelProcess::PixelStatus>(status));
}

void LuaUtilSceneEffects::ClosePixelProcess(SceneObject* sceneObject) {
    FirstBelow<PixelProcess>(sceneObject, "ClosePixelProcess").StopChange();
}

void LuaUtilSceneEffects::ChangeDayTime(SceneObject* go, bool isDayTime) {
    // Both missing cases are logged and end the call normally, so a script that switches day and
    // night goes on running where the ComponentOf functions would raise an error.
    if (!go) {
        Log::Error("ChangeDayTime go is null");
        return;
    }
    TweenChangeRunner* runner = go->GetComponent<TweenChangeRunner>();
    if (!runner) {
        Log::Error("ChangeDayTime runner is null. name:" + go->name());
        return;
    }
    runner->ChangeStatus(isDayTime);
}

void LuaUtilSceneEffects::ChangeAdventureScreenMaterial(SceneObject* go, const Color& color) {
    // Blocks also returns inactive ones, so hidden parts of the screen receive the same colour
    // call as visible ones.
    for (ChangeMaterialBlock* block : Blocks(go, "ChangeAdventureScreenMaterial", "go"))
        block->ChangeMaterialParams(color);
}

// Same targets as ChangeAdventureScreenMaterial, but the duration selects the timed overload; each
// block gets the full duration, so they all run side by side.
void LuaUtilSceneEffects::ChangeAdventureScreenMaterialTween(SceneObject* go, const Color& color, float duration) {
    for (ChangeMaterialBlock* block : Blocks(go, "ChangeAdventureScreenMaterialTween", "go"))
        block->ChangeMaterialParams(color, duration);
}

int LuaUtilSceneEffects::SetAdventureScreenMaterialDefault(SceneObject* maskObject, SceneObject* matGo) {
    if (!maskObject) return -1;
    // Only active masks are candidates here, whereas the two functions below also look at inactive
    // ones. The first default mask ends the search, so further defaults have no effect.
    for (const AdventureChangeMask* mask : maskObject->GetComponentsInChildren<AdventureChangeMask>(false)) {
        if (!mask->isDefault) continue;
        // matGo is looked at only once a default mask is found; with no such mask the function
        // returns -1 without touching it.
        for (ChangeMaterialBlock* block : Blocks(matGo, "SetAdventureScreenMaterialDefault", "matGo"))
            block->ChangeMaterialParams(mask->color);
        return mask->_uid;
    }
    return -1;
}

// When several masks share a UID, the first one found wins. The fallback is fully transparent
// black, which a mask could also hold as its real colour, so the result alone does not prove that
// the UID exists.
Color LuaUtilSceneEffects::GetAdventureScreenMaterialColor(SceneObject* maskObject, int uid) {
    if (maskObject) {
        for (const AdventureChangeMask* mask : maskObject->GetComponentsInChildren<AdventureChangeMask>(true))
            if (mask->_uid == uid) return mask->color;
    }
    return Color(0, 0, 0, 0);
}

int LuaUtilSceneEffects::SetAdventureScreenMaterialColor(SceneObject* maskObject, SceneObject* matGo,
                                                         const Color& color) {
    if (!maskObject) return -1;
    // The tint comes before the mask search and does not depend on it: a colour that no mask has
    // is still applied, and the function then returns -1. A null maskObject also gives -1, but
    // returns earlier and leaves matGo unchanged.
    for (ChangeMaterialBlock* block : Blocks(matGo, "SetAdventureScreenMaterialColor", "matGo"))
        block->ChangeMaterialParams(color);
    for (const AdventureChangeMask* mask : maskObject->GetComponentsInChildren<AdventureChangeMask>(true))
        if (mask->color == color) return mask->_uid;
    return -1;
}

void LuaUtilSceneEffects::SetVideoCallback(SceneObject* go, LuaFunction callback) {
    VideoPlayer* player = Require(go, "SetVideoCallback").GetComponent<VideoPlayer>();
    if (!player) throw std::runtime_error("LuaUtil.SetVideoCallback: " + go->name() + " has no VideoPlayer");
    // The function is moved into the player, which holds it from here on; this code neither calls
    // nor releases it.
    player->AddLoopPointReachedLua(std::move(callback));
}

void LuaUtilSceneEffects::PlayVideo(SceneObject* go) {
    VideoPlayer* player = Require(go, "PlayVideo").GetComponent<VideoPlayer>();
    if (!player) throw std::runtime_error("LuaUtil.PlayVideo: " + go->name() + " has no VideoPlayer");
    player->Play();
}

// The strings are the names scripts call, so changing one breaks its callers even though the C++
// still compiles. The names in Args follow the order of the C++ parameters.
void RegisterLuaUtilSceneEffects() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilSceneEffects;
        c.StaticMethod("SetEnviromentTrigger", &S::SetEnviromentTrigger)
            .Args({"index"})
            .Doc("the scene's Enviroment switches to preset index (no Enviroment: nothing)");
        c.StaticMethod("SetNpcHook", &S::SetNpcHook)
            .Args({"go", "moveRadius", "minDistance", "minDuration", "maxDuration", "moveSpeed", "x", "y", "z"})
            .Doc("go wanders around (x, y, z): NpcHook added when missing, configured and started");
        c.StaticMethod("RemoveNpcHook", &S::RemoveNpcHook).Args({"go"}).Doc("disables and destroys the NpcHook");
        c.StaticMethod("SetNpcActive", &S::SetNpcActive).Args({"npcObj", "active"}).Doc("NpcTrigger.SetActive");
        c.StaticMethod("GetAllNpc", &S::GetAllNpc)
            .Args({"sceneObject"})
            .Doc("{ {id = NpcId, obj = object}, ... } for every NpcTrigger below, inactive too; {} for nil");
        c.StaticMethod("SetPixelProcess", &S::SetPixelProcess).Args({"sceneObject", "position", "distance"});
        c.StaticMethod("SetPixelProcessStatus", &S::SetPixelProcessStatus).Args({"sceneObject", "status"});
        c.StaticMethod("ClosePixelProcess", &S::ClosePixelProcess).Args({"sceneObject"});
        c.StaticMethod("ChangeDayTime", &S::ChangeDayTime).Args({"go", "isDayTime"}).Doc("TweenChangeRunner.ChangeStatus");
        c.StaticMethod("ChangeAdventureScreenMaterial", &S::ChangeAdventureScreenMaterial)
            .Args({"go", "color"})
            .Doc("every ChangeMaterialBlock on go and below (inactive too) takes the colour");
        c.StaticMethod("ChangeAdventureScreenMaterialTween", &S::ChangeAdventureScreenMaterialTween)
            .Args({"go", "color", "duration"});
        c.StaticMethod("SetAdventureScreenMaterialDefault", &S::SetAdventureScreenMaterialDefault)
            .Args({"maskObject", "matGo"})
            .Doc("the first active default AdventureChangeMask's colour goes to matGo; its UID, or -1");
        c.StaticMethod("GetAdventureScreenMaterialColor", &S::GetAdventureScreenMaterialColor)
            .Args({"maskObject", "uid"})
            .Doc("the colour of the mask with that UID, else (0, 0, 0, 0)");
        c.StaticMethod("SetAdventureScreenMaterialColor", &S::SetAdventureScreenMaterialColor)
            .Args({"maskObject", "matGo", "color"})
            .Doc("matGo takes the colour; the UID of the first mask of that colour, else -1");
        c.StaticMethod("SetVideoCallback", &S::SetVideoCallback)
            .Args({"go", "callback"})
            .Doc("callback() when the VideoPlayer reaches the end");
        c.StaticMethod("PlayVideo", &S::PlayVideo).Args({"go"});
    });
}

}  // namespace tessary
