#include "scriptutil/LuaUtilSceneEffects.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/fx/VideoPlayer.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "script/LuaUtil.h"
#include "script/ScriptHost.h"
#include "scriptutil/ReflectedCall.h"

namespace tessary {

namespace {

SceneObject& Require(SceneObject* go, const char* function, const char* argument = "go") {
    if (!go) throw std::invalid_argument(std::string("LuaUtil.") + function + ": " + argument + " is nil");
    return *go;
}

Component& ComponentOf(SceneObject* go, const char* type, const char* function, const char* argument = "go") {
    Component* found = reflected::Find(&Require(go, function, argument), type);
    if (!found) throw std::runtime_error(std::string("LuaUtil.") + function + ": " + go->name() + " has no " + type);
    return *found;
}

Component& FirstBelow(SceneObject* go, const char* type, const char* function) {
    Component* found = Require(go, function, "sceneObject").GetComponentInChildren(type, false);
    if (!found) throw std::runtime_error(std::string("LuaUtil.") + function + ": no " + type + " in " + go->name());
    return *found;
}

// The masks below maskObject (active ones only, or all).
std::vector<Component*> Masks(SceneObject& maskObject, bool includeInactive) {
    return maskObject.GetComponentsInChildren("AdventureChangeMask", includeInactive);
}

}  // namespace

void LuaUtilSceneEffects::SetEnviromentTrigger(int index) {
    World* world = World::Current();
    if (!world) return;
    for (SceneObject* root : world->rootObjects()) {
        if (Component* env = root->GetComponentInChildren("Enviroment", false)) {
            reflected::Call(*env, "SetTrigger", index);
            return;
        }
    }
}

void LuaUtilSceneEffects::SetNpcHook(SceneObject* go, float moveRadius, float minDistance, float minDuration,
                                     float maxDuration, float moveSpeed, float x, float y, float z) {
    SceneObject& npc = Require(go, "SetNpcHook");
    Component* hook = reflected::Find(&npc, "NpcHook");
    if (!hook) hook = npc.AddComponent("NpcHook");
    if (!hook) throw std::runtime_error("LuaUtil.SetNpcHook: NpcHook is not a registered component");
    reflected::Set(*hook, "moveRadius", moveRadius);
    reflected::Set(*hook, "minMoveDistance", minDistance);
    reflected::Set(*hook, "minDuration", minDuration);
    reflected::Set(*hook, "maxDuration", maxDuration);
    reflected::Set(*hook, "moveSpeed", moveSpeed);
    reflected::Call(*hook, "SetCenterPosition", Vector3(x, y, z));
    reflected::Call(*hook, "StartStatus");
}

void LuaUtilSceneEffects::RemoveNpcHook(SceneObject* go) {
    Component& hook = ComponentOf(go, "NpcHook", "RemoveNpcHook");
    reflected::Set(hook, "isDisable", true);
    Destroy(&hook);
}

void LuaUtilSceneEffects::SetNpcActive(SceneObject* npcObj, bool active) {
    reflected::Call(ComponentOf(npcObj, "NpcTrigger", "SetNpcActive", "npcObj"), "SetActive", active);
}

LuaTable LuaUtilSceneEffects::GetAllNpc(SceneObject* sceneObject) {
    LuaEnv* env = ScriptHost::Get();
    if (!env) return {};
    LuaTable all = env->NewTable();
    if (!sceneObject) return all;
    std::int64_t key = 1;
    for (Component* trigger : sceneObject->GetComponentsInChildren("NpcTrigger", true)) {
        LuaTable entry = env->NewTable();
        entry.Set("id", reflected::Get<int>(*trigger, "NpcId").value_or(0));
        entry.Set("obj", trigger->sceneObject());
        all.Set(key++, entry);
    }
    return all;
}

void LuaUtilSceneEffects::SetPixelProcess(SceneObject* sceneObject, const Vector3& position, float distance) {
    reflected::Call(FirstBelow(sceneObject, "PixelProcess", "SetPixelProcess"), "SetTargetPosition", position,
                    distance);
}

void LuaUtilSceneEffects::SetPixelProcessStatus(SceneObject* sceneObject, int status) {
    reflected::Call(FirstBelow(sceneObject, "PixelProcess", "SetPixelProcessStatus"), "SetStatus", status);
}

void LuaUtilSceneEffects::ClosePixelProcess(SceneObject* sceneObject) {
    reflected::Call(FirstBelow(sceneObject, "PixelProcess", "ClosePixelProcess"), "StopChange");
}

void LuaUtilSceneEffects::ChangeDayTime(SceneObject* go, bool isDayTime) {
    if (!go) {
        Log::Error("ChangeDayTime go is null");
        return;
    }
    Component* runner = reflected::Find(go, "TweenChangeRunner");
    if (!runner) {
        Log::Error("ChangeDayTime runner is null. name:" + go->name());
        return;
    }
    reflected::Call(*runner, "ChangeStatus", isDayTime);
}

void LuaUtilSceneEffects::ChangeAdventureScreenMaterial(SceneObject* go, const Color& color) {
    for (Component* block : Require(go, "ChangeAdventureScreenMaterial").GetComponentsInChildren("ChangeMaterialBlock", true))
        reflected::Call(*block, "ChangeMaterialParams", color);
}

void LuaUtilSceneEffects::ChangeAdventureScreenMaterialTween(SceneObject* go, const Color& color, float duration) {
    for (Component* block :
         Require(go, "ChangeAdventureScreenMaterialTween").GetComponentsInChildren("ChangeMaterialBlock", true))
        reflected::Call(*block, "ChangeMaterialParams", color, duration);
}

int LuaUtilSceneEffects::SetAdventureScreenMaterialDefault(SceneObject* maskObject, SceneObject* matGo) {
    if (!maskObject) return -1;
    for (Component* mask : Masks(*maskObject, false)) {
        if (!reflected::Get<bool>(*mask, "IsDefault").value_or(false)) continue;
        ChangeAdventureScreenMaterial(matGo, reflected::Get<Color>(*mask, "Color").value_or(Color()));
        return reflected::Get<int>(*mask, "UID").value_or(-1);
    }
    return -1;
}

Color LuaUtilSceneEffects::GetAdventureScreenMaterialColor(SceneObject* maskObject, int uid) {
    if (maskObject) {
        for (Component* mask : Masks(*maskObject, true)) {
            if (reflected::Get<int>(*mask, "UID") == uid)
                return reflected::Get<Color>(*mask, "Color").value_or(Color(0, 0, 0, 0));
        }
    }
    return Color(0, 0, 0, 0);
}

int LuaUtilSceneEffects::SetAdventureScreenMaterialColor(SceneObject* maskObject, SceneObject* matGo,
                                                         const Color& color) {
    if (!maskObject) return -1;
    ChangeAdventureScreenMaterial(matGo, color);
    for (Component* mask : Masks(*maskObject, true)) {
        if (reflected::Get<Color>(*mask, "Color") == color) return reflected::Get<int>(*mask, "UID").value_or(-1);
    }
    return -1;
}

void LuaUtilSceneEffects::SetVideoCallback(SceneObject* go, LuaFunction callback) {
    VideoPlayer* player = Require(go, "SetVideoCallback").GetComponent<VideoPlayer>();
    if (!player) throw std::runtime_error("LuaUtil.SetVideoCallback: " + go->name() + " has no VideoPlayer");
    player->AddLoopPointReachedLua(std::move(callback));
}

void LuaUtilSceneEffects::PlayVideo(SceneObject* go) {
    VideoPlayer* player = Require(go, "PlayVideo").GetComponent<VideoPlayer>();
    if (!player) throw std::runtime_error("LuaUtil.PlayVideo: " + go->name() + " has no VideoPlayer");
    player->Play();
}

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
