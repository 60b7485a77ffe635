#pragma once
// The NPC and scene-effect family of native.LuaUtil: idle wandering (NpcHook), NPC triggers, the
// colour-grading ring (PixelProcess), day and night (TweenChangeRunner), fog presets (Enviroment),
// the screen tint of the adventure scenes (ChangeMaterialBlock, AdventureChangeMask) and videos.
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaTable.h"

namespace tessary {

struct LuaUtilSceneEffects {
    static void SetEnviromentTrigger(int index);
    static void SetNpcHook(SceneObject* go, float moveRadius, float minDistance, float minDuration, float maxDuration,
                           float moveSpeed, float x, float y, float z);
    static void RemoveNpcHook(SceneObject* go);
    static void SetNpcActive(SceneObject* npcObj, bool active);
    static LuaTable GetAllNpc(SceneObject* sceneObject);
    static void SetPixelProcess(SceneObject* sceneObject, const Vector3& position, float distance);
    static void SetPixelProcessStatus(SceneObject* sceneObject, int status);
    static void ClosePixelProcess(SceneObject* sceneObject);
    static void ChangeDayTime(SceneObject* go, bool isDayTime);
    static void ChangeAdventureScreenMaterial(SceneObject* go, const Color& color);
    static void ChangeAdventureScreenMaterialTween(SceneObject* go, const Color& color, float duration);
    static int SetAdventureScreenMaterialDefault(SceneObject* maskObject, SceneObject* matGo);
    static Color GetAdventureScreenMaterialColor(SceneObject* maskObject, int uid);
    static int SetAdventureScreenMaterialColor(SceneObject* maskObject, SceneObject* matGo, const Color& color);
    static void SetVideoCallback(SceneObject* go, LuaFunction callback);
    static void PlayVideo(SceneObject* go);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilSceneEffects();

}  // namespace tessary
