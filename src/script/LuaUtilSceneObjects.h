#pragma once
// The scene-object and transform family of native.LuaUtil: finding, placing, turning, parenting,
// destroying and tagging scene objects. A nil object is ignored where the function says so and is an
// error (a Lua error naming the function) everywhere else.
#include <string>

#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

struct LuaUtilSceneObjects {
    static void SetActive(SceneObject* go, bool isactive);
    static void SetActive(Transform* trans, bool isactive);
    static SceneObject* Find(SceneObject* go, const std::string& rootpath);
    static SceneObject* GetChild(SceneObject* go, int index);
    static Vector3 GetPosition(SceneObject* go, bool islocal);
    static void SetPosition(SceneObject* go, float x, float y, float z, bool islocal);
    static Vector3 GetEulerAngles(SceneObject* go, bool islocal);
    static void SetEulerAngles(SceneObject* go, float x, float y, float z, bool islocal);
    static void SetScale(SceneObject* go, float s);
    static void SetScale(SceneObject* go, float x, float y, float z);
    static void LookAt(SceneObject* go, SceneObject* lookatgo);
    static void LookAtPosition(SceneObject* go, const Vector3& position);
    static void FixRotation(SceneObject* go);
    static void CopyPosition(SceneObject* source, SceneObject* dest);
    static void MoveTo(SceneObject* from, SceneObject* to, float speed);
    static float GetDistance(SceneObject* lgo, SceneObject* rgo);
    static void SetParent(SceneObject* child, SceneObject* parent);
    static void SetParent(Transform* child, Transform* parent);
    static Vector3 LocalToWorld(Transform* _tran, const Vector3& _localPos);
    static Vector3 WorldToLocal(Transform* _tran, const Vector3& _localPos);
    static void DestroyAllChildren(SceneObject* go);
    static void DestroyAllEnableChilds(SceneObject* go);
    static void RemoveAllChild(SceneObject* go);
    static void SetLayer(SceneObject* go, int layer, bool includeChild);
    static void SetTag(SceneObject* go, const std::string& tag);
    // The radius of the object's sphere collider; an object without one is a script error.
    static void SetColliderRadius(SceneObject* go, float radius);
    static void TraversalComponentsInChildren(SceneObject* root, const std::string& type, LuaFunction func);
    static int GetIntRandom(int min, int max);
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilSceneObjects();

}  // namespace tessary
