/*
 * Gives scripts scene operations that take plain objects and numbers. Where an object is required,
 * TransformOf or Require turns a nil into an exception naming the function and argument, and the
 * work is then forwarded to the Transform in local or world space. Other functions return quietly
 * on nil, so the choice between the two is part of each function's contract with the scripts. No
 * state is kept here between calls. The registration at the end binds the functions by name, with
 * overloads sharing one name.
 */
#include "script/LuaUtilSceneObjects.h"

#include <lua.hpp>
#include <stdexcept>
#include <vector>

#include "platform/physics/PrimitiveColliders.h"
#include "platform/random/Random.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "script/LuaUtil.h"
#include "script/LuaUtilArgs.h"

namespace tessary {

namespace {

using luautil::Require;
using luautil::TransformOf;

// Sets the object's own layer first, then descends into each child, so the recursion goes as deep
// as the hierarchy.
void SetLayerRecursive(Transform& t, int layer) {
    t.sceneObject()->SetLayer(layer);
    for (int i = 0; i < t.childCount(); ++i) SetLayerRecursive(*t.GetChild(i), layer);
}

// native.LuaUtil.IsNull(obj): the bridge's own test, native.IsNull. Raw, so a destroyed object
// reaches the test instead of failing an argument conversion.
int IsNullRaw(lua_State* L) {
    // Fixes the stack at one slot: extra arguments are dropped and a missing one becomes nil, so
    // obj is at index 1 for the push below.
    lua_settop(L, 1);
    lua_getglobal(L, "native");
    lua_getfield(L, -1, "IsNull");
    lua_pushvalue(L, 1);
    // The call replaces the function and its argument with one result. The stack is then obj, the
    // native table, result, and returning 1 hands over only the top value.
    lua_call(L, 1, 1);
    return 1;
}

}  // namespace

void LuaUtilSceneObjects::SetActive(SceneObject* go, bool isactive) {
    // Comparing with the object's own flag avoids a redundant SetActive call; an inactive parent
    // does not affect the comparison.
    if (go && go->activeSelf() != isactive) go->SetActive(isactive);
}

void LuaUtilSceneObjects::SetActive(Transform* trans, bool isactive) {
    if (trans) SetActive(trans->sceneObject(), isactive);
}

SceneObject* LuaUtilSceneObjects::Find(SceneObject* go, const std::string& rootpath) {
    // A path that matches nothing gives nil to the script, while a nil go raises an error.
    Transform* found = TransformOf(go, "Find").Find(rootpath);
    return found ? found->sceneObject() : nullptr;
}

SceneObject* LuaUtilSceneObjects::GetChild(SceneObject* go, int index) {
    Transform& t = TransformOf(go, "GetChild");
    // Both ends are checked before the lookup: with 3 children, indices 0 to 2 are valid and -1 or
    // 3 returns nil.
    if (index < 0 || index >= t.childCount()) return nullptr;
    return t.GetChild(index)->sceneObject();
}

Vector3 LuaUtilSceneObjects::GetPosition(SceneObject* go, bool islocal) {
    Transform& t = TransformOf(go, "GetPosition");
    return islocal ? t.localPosition() : t.position();
}

void LuaUtilSceneObjects::SetPosition(SceneObject* go, float x, float y, float z, bool islocal) {
    Transform& t = TransformOf(go, "SetPosition");
    if (islocal) {
        t.SetLocalPosition(Vector3(x, y, z));
    } else {
        t.SetPosition(Vector3(x, y, z));
    }
}

Vector3 LuaUtilSceneObjects::GetEulerAngles(SceneObject* go, bool islocal) {
    Transform& t = TransformOf(go, "GetEulerAngles");
    return islocal ? t.localEulerAngles() : t.eulerAngles();
}

void LuaUtilSceneObjects::SetEulerAngles(SceneObject* go, float x, float y, float z, bool islocal) {
    Transform& t = TransformOf(go, "SetEulerAngles");
    if (islocal) {
        t.SetLocalEulerAngles(Vector3(x, y, z));
    } else {
        t.SetEulerAngles(Vector3(x, y, z));
    }
}

void LuaUtilSceneObjects::SetScale(SceneObject* go, float s) {
    TransformOf(go, "SetScale").SetLocalScale(Vector3(s, s, s));
}

void LuaUtilSceneObjects::SetScale(SceneObject* go, float x, float y, float z) {
    TransformOf(go, "SetScale").SetLocalScale(Vector3(x, y, z));
}

void LuaUtilSceneObjects::LookAt(SceneObject* go, SceneObject* lookatgo) {
    TransformOf(go, "LookAt").LookAt(TransformOf(lookatgo, "LookAt", "lookatgo"));
}

void LuaUtilSceneObjects::LookAtPosition(SceneObject* go, const Vector3& position) {
    TransformOf(go, "LookAtPosition").LookAt(position);
}

void LuaUtilSceneObjects::FixRotation(SceneObject* go) {
    if (!go) return;
    Transform& t = *go->transform();
    // Pitch and roll are zeroed in world space: world angles of (30, 45, 10) become (0, 45, 0). A
    // rotated parent therefore does not tilt the result.
    t.SetEulerAngles(Vector3(0, t.eulerAngles().y, 0));
}

// Copies the world rotation as well as the world position, despite the name; scale is left as it
// was.
void LuaUtilSceneObjects::CopyPosition(SceneObject* source, SceneObject* dest) {
    Transform& from = TransformOf(source, "CopyPosition", "source");
    TransformOf(dest, "CopyPosition", "dest").SetPositionAndRotation(from.position(), from.rotation());
}

void LuaUtilSceneObjects::MoveTo(SceneObject* from, SceneObject* to, float speed) {
    Transform& mover = TransformOf(from, "MoveTo", "from");
    Transform& target = TransformOf(to, "MoveTo", "to");
    // The direction is taken from world positions before the move and has unit length, so the
    // distance to the target does not influence the speed.
    const Vector3 direction = (target.position() - mover.position()).normalized();
    // Speed is in units per second: 4 with a frame time of 0.25 s moves 1 unit. The step is not
    // shortened near the target, so its length can exceed the remaining distance.
    mover.SetPosition(mover.position() + direction * (speed * static_cast<float>(Time::deltaTime())));
    // Turning comes after the move, so the object faces the target from its new position.
    mover.LookAt(target);
}

float LuaUtilSceneObjects::GetDistance(SceneObject* lgo, SceneObject* rgo) {
    // The order in which the two arguments are evaluated is unspecified, so when both objects are
    // nil the error may name either one.
    return Vector3::Distance(TransformOf(lgo, "GetDistance", "lgo").position(),
                             TransformOf(rgo, "GetDistance", "rgo").position());
}

void LuaUtilSceneObjects::SetParent(SceneObject* child, SceneObject* parent) {
    // A nil child is an error, but a nil parent is legal and is passed on as a null transform.
    TransformOf(child, "SetParent", "child").SetParent(parent ? parent->transform() : nullptr, true);
}

void LuaUtilSceneObjects::SetParent(Transform* child, Transform* parent) {
    Require(child, "SetParent", "child").SetParent(parent, true);
}

Vector3 LuaUtilSceneObjects::LocalToWorld(Transform* _tran, const Vector3& _localPos) {
    return Require(_tran, "LocalToWorld", "_tran").TransformPoint(_localPos);
}

Vector3 LuaUtilSceneObjects::WorldToLocal(Transform* _tran, const Vector3& _localPos) {
    return Require(_tran, "WorldToLocal", "_tran").InverseTransformPoint(_localPos);
}

void LuaUtilSceneObjects::DestroyAllChildren(SceneObject* go) {
    Transform& t = TransformOf(go, "DestroyAllChildren");
    // Walking upwards relies on Destroy leaving the child list unchanged during the loop; if
    // children left at once, the following ones would shift down and be skipped.
    for (int i = 0; i < t.childCount(); ++i) Destroy(t.GetChild(i)->sceneObject());
}

void LuaUtilSceneObjects::DestroyAllEnableChilds(SceneObject* go) {
    Transform& t = TransformOf(go, "DestroyAllEnableChilds");
    for (int i = 0; i < t.childCount(); ++i) {
        SceneObject* child = t.GetChild(i)->sceneObject();
        // Tests the child's own flag, so enabled children are destroyed even when go itself is
        // inactive.
        if (child->activeSelf()) Destroy(child);
    }
}

void LuaUtilSceneObjects::RemoveAllChild(SceneObject* go) {
    if (!go) return;
    Transform& t = *go->transform();
    // Counts down, so a child leaving the list would not shift those still to be visited: 3
    // children are taken as 2, 1, 0. With no children the test fails at once. Unlike
    // DestroyAllChildren, a nil go is accepted.
    for (int i = t.childCount(); i-- > 0;) Destroy(t.GetChild(i)->sceneObject());
}

void LuaUtilSceneObjects::SetLayer(SceneObject* go, int layer, bool includeChild) {
    if (!go) return;
    if (includeChild) {
        SetLayerRecursive(*go->transform(), layer);
    } else {
        go->SetLayer(layer);
    }
}

void LuaUtilSceneObjects::SetTag(SceneObject* go, const std::string& tag) {
    if (go) go->SetTag(tag);
}

void LuaUtilSceneObjects::SetColliderRadius(SceneObject* go, float radius) {
    if (!go) return;
    auto* sphere = go->GetComponent<SphereCollider>();
    // A nil object is ignored above, but a live object without the collider is reported by name,
    // so the two cases look different to the script.
    if (!sphere) throw std::runtime_error(go->name() + " has no SphereCollider");
    sphere->SetRadius(radius);
}

void LuaUtilSceneObjects::TraversalComponentsInChildren(SceneObject* root, const std::string& type,
                                                        LuaFunction func) {
    // The list is taken first: the function may destroy or move what it is given.
    const std::vector<Component*> found =
        Require(root, "TraversalComponentsInChildren", "root").GetComponentsInChildren(type, false);
    // Raw pointers would dangle if the function destroyed a component later in the list; handles
    // let the loop find that out.
    std::vector<Handle<Component>> components(found.begin(), found.end());
    for (const auto& handle : components) {
        // A component destroyed by an earlier call is skipped, so func may run fewer times than
        // there were components at the start.
        if (Component* component = handle.TryGet()) func.Call(component);
    }
    // Released once after the loop, including when nothing was found; func must not be called
    // after this.
    func.Release();
}

// The upper bound is excluded: (1, 4) yields 1, 2 or 3.
int LuaUtilSceneObjects::GetIntRandom(int min, int max) { return Random::Default().Range(min, max); }

void RegisterLuaUtilSceneObjects() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilSceneObjects;
        // The cast selects one overload, since the bare name of an overloaded function does not
        // identify a single address. A new overload needs its own cast and its own registration.
        c.StaticMethod("SetActive", static_cast<void (*)(SceneObject*, bool)>(&S::SetActive))
            .Args({"go", "isactive"})
            .Doc("sets the own active flag only when it differs; nil is ignored");
        c.StaticMethod("SetActive", static_cast<void (*)(Transform*, bool)>(&S::SetActive))
            .Args({"trans", "isactive"});
        c.StaticMethod("Find", &S::Find).Args({"go", "rootpath"}).Doc("the descendant at the path, or nil");
        c.StaticMethod("GetChild", &S::GetChild)
            .Args({"go", "index"})
            .Doc("the child at index (from 0), or nil");
        c.StaticMethod("GetPosition", &S::GetPosition).Args({"go", "islocal"});
        c.StaticMethod("SetPosition", &S::SetPosition).Args({"go", "x", "y", "z", "islocal"});
        c.StaticMethod("GetEulerAngles", &S::GetEulerAngles).Args({"go", "islocal"});
        c.StaticMethod("SetEulerAngles", &S::SetEulerAngles).Args({"go", "x", "y", "z", "islocal"});
        c.StaticMethod("SetScale", static_cast<void (*)(SceneObject*, float)>(&S::SetScale))
            .Args({"go", "s"});
        c.StaticMethod("SetScale", static_cast<void (*)(SceneObject*, float, float, float)>(&S::SetScale))
            .Args({"go", "x", "y", "z"});
        c.StaticMethod("LookAt", &S::LookAt).Args({"go", "lookatgo"});
        c.StaticMethod("LookAtPosition", &S::LookAtPosition).Args({"go", "position"});
        c.StaticMethod("FixRotation", &S::FixRotation).Args({"go"}).Doc("keeps only the world yaw");
        c.StaticMethod("CopyPosition", &S::CopyPosition).Args({"source", "dest"});
        c.StaticMethod("MoveTo", &S::MoveTo)
            .Args({"from", "to", "speed"})
            .Doc("one frame's step towards `to`");
        c.StaticMethod("GetDistance", &S::GetDistance).Args({"lgo", "rgo"});
        c.StaticMethod("SetParent", static_cast<void (*)(SceneObject*, SceneObject*)>(&S::SetParent))
            .Args({"child", "parent"})
            .Doc("keeps the world position");
        c.StaticMethod("SetParent", static_cast<void (*)(Transform*, Transform*)>(&S::SetParent))
            .Args({"child", "parent"});
        c.StaticMethod("LocalToWorld", &S::LocalToWorld).Args({"_tran", "_localPos"});
        c.StaticMethod("WorldToLocal", &S::WorldToLocal).Args({"_tran", "_localPos"});
        c.StaticMethod("DestroyAllChildren", &S::DestroyAllChildren).Args({"go"});
        c.StaticMethod("DestroyAllEnableChilds", &S::DestroyAllEnableChilds).Args({"go"});
        c.StaticMethod("RemoveAllChild", &S::RemoveAllChild).Args({"go"});
        c.StaticMethod("SetLayer", &S::SetLayer).Args({"go", "layer", "includeChild"});
        c.StaticMethod("SetTag", &S::SetTag).Args({"go", "tag"});
        c.StaticMethod("SetColliderRadius", &S::SetColliderRadius).Args({"go", "radius"});
        // Registered raw, with its signature spelled out by hand, because a plain Lua C function
        // carries no argument types to derive it from.
        c.RawStaticMethod("IsNull", &IsNullRaw, {{"obj", "any"}}, {"boolean"})
            .Doc("true for nil or a destroyed engine object");
        c.StaticMethod("TraversalComponentsInChildren", &S::TraversalComponentsInChildren)
            .Args({"root", "type", "func"})
            .Doc("func(component) for each component of the type on root and its active descendants");
        c.StaticMethod("GetIntRandom", &S::GetIntRandom)
            .Args({"min", "max"})
            .Doc("min inclusive, max exclusive");
    });
}

}  // namespace tessary
