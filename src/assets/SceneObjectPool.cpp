/*
 * Parks copies of a template object so that they can be handed out again instead of being
 * instantiated each time. A pushed copy goes under a hidden or inert parent and its handle joins a
 * queue keyed by the template's instance id; pop takes from the front of that queue and makes a
 * new copy only when no live one is left. The root object is shared by the pools through a static
 * handle, while each pool caches its own parent and looks both up again once they are gone. The id
 * given to push must be the template's, because pop searches by it.
 */
#include "assets/SceneObjectPool.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasGroup.h"

namespace tessary {

namespace {

constexpr const char* kRootName = "SceneObjectPoolRoot";
constexpr const char* kDefaultParent = "DefaultPoolParent";

// Creates the root on first use and again after it has been destroyed, since the static handle
// then gives null. Returns null when there is no current world, which Parent reports.
Transform* EnsureRoot() {
    if (SceneObject* root = SceneObjectPool::mSceneObjectPoolRoot.TryGet()) return root->transform();
    World* world = World::Current();
    if (!world) return nullptr;
    SceneObject* root = world->CreateObject(kRootName);
    // The root must outlive a scene change, or the copies parked below it would go with the old
    // scene.
    DontDestroyOnLoad(root);
    SceneObjectPool::mSceneObjectPoolRoot = root->GetHandle();
    return root->transform();
}

// The template is activated for the copy (so the copy starts active) and left inactive.
SceneObject* NewCopy(SceneObject& prefab) {
    // With no current world the copy is made in the world the template belongs to.
    World* world = World::Current() ? World::Current() : prefab.world();
    if (!prefab.activeSelf()) prefab.SetActive(true);
    SceneObject* copy = world->Instantiate(prefab);
    prefab.SetActive(false);
    return copy;
}

}  // namespace

// The parent is prepared at once, after the strategy and name it depends on are set. If no world
// exists yet, this only logs an error and the next push tries again.
SceneObjectPool::SceneObjectPool(std::string parentname, EPoolStrategy poolstrategy)
    : mSceneObjectPoolStrategy(poolstrategy), mParentName(parentname.empty() ? kDefaultParent : parentname) {
    Parent();
}

Transform* SceneObjectPool::Parent() {
    if (Transform* parent = mCurrentSceneObjectPoolParent.TryGet()) return parent;
    Transform* root = EnsureRoot();
    if (!root) {
        Log::Error("SceneObjectPool: no scene to park objects in");
        return nullptr;
    }
    // The search by name lets two pools with the same parent name share one parent object rather
    // than create a second.
    Transform* parent = root->Find(mParentName);
    if (!parent) parent = root->world()->CreateObject(mParentName)->transform();
    parent->SetParent(root, false);
    // A parent that was found may already carry a group from another pool, so one is added only
    // when it is missing.
    if (mSceneObjectPoolStrategy == EPoolStrategy::CanvasGroup && !parent->GetComponent<CanvasGroup>()) {
        auto* group = parent->sceneObject()->AddComponent<CanvasGroup>();
        group->SetAlpha(0);
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    mCurrentSceneObjectPoolParent = Handle<Transform>(parent);
    return parent;
}

// Copies are parked under the template's own id, the key pop uses. A zero or negative number
// creates nothing.
void SceneObjectPool::init(SceneObject* prefab, int number) {
    if (!prefab) return;
    for (int i = 0; i < number; ++i) {
        if (SceneObject* copy = NewCopy(*prefab)) push(prefab->GetInstanceID(), copy);
    }
}

void SceneObjectPool::push(int instanceid, SceneObject* instance) {
    if (!instance || instance->IsBeingDestroyed()) {
        Log::Error("不能缓存为null的实例对象!");
        return;
    }
    Transform* parent = Parent();
    if (!parent) return;
    // With CanvasGroup the parent hides the copy, so it must be active here: pop activates copies
    // only for the Active strategy.
    if (mSceneObjectPoolStrategy == EPoolStrategy::CanvasGroup && !instance->activeSelf()) {
        instance->SetActive(true);
    } else if (mSceneObjectPoolStrategy == EPoolStrategy::Active) {
        instance->SetActive(false);
    }
    instance->transform()->SetParent(parent, false);
    // The first push for an id creates its queue. Adding at the back while pop takes from the
    // front gives first in, first out.
    mSceneObjectPoolMap[instanceid].push_back(instance->GetHandle());
}

SceneObject* SceneObjectPool::pop(SceneObject* prefab) {
    if (!prefab) {
        Log::Error("模板对象不能为空，无法弹出正确对象!");
        return nullptr;
    }
    const auto it = mSceneObjectPoolMap.find(prefab->GetInstanceID());
    if (it != mSceneObjectPoolMap.end()) {
        auto& copies = it->second;
        while (!copies.empty()) {
            SceneObject* go = copies.front().TryGet();
            // Removed before the check, so dead entries leave the queue too. For [dead, A, B] the
            // loop drops the dead one, returns A and leaves [B].
            copies.pop_front();
            if (!go || go->IsPendingDestroy()) continue;  // destroyed by other code
            if (mSceneObjectPoolStrategy == EPoolStrategy::Active) go->SetActive(true);
            return go;
        }
    }
    // Reached for an unknown id as well as for a queue that ran empty. An emptied queue stays in
    // the map, so a later clear of that id logs no error.
    return NewCopy(*prefab);
}

// Destroys only what is parked; copies already handed out are no longer in the queue and stay
// untouched.
void SceneObjectPool::clear(int instanceid) {
    const auto it = mSceneObjectPoolMap.find(instanceid);
    if (it == mSceneObjectPoolMap.end()) {
        Log::Error(fmt::format("找不到InstanceID : {0}的缓存对象！", instanceid));
        return;
    }
    for (const auto& handle : it->second) {
        if (SceneObject* go = handle.TryGet()) Destroy(go);
    }
    mSceneObjectPoolMap.erase(it);
}

void SceneObjectPool::clearAll() {
    for (const auto& [id, copies] : mSceneObjectPoolMap) {
        for (const auto& handle : copies) {
            if (SceneObject* go = handle.TryGet()) Destroy(go);
        }
    }
    mSceneObjectPoolMap.clear();
}

// Uses find rather than the index operator, so asking about an unknown id adds no empty queue.
std::size_t SceneObjectPool::CountOf(int instanceid) const {
    const auto it = mSceneObjectPoolMap.find(instanceid);
    return it == mSceneObjectPoolMap.end() ? 0 : it->second.size();
}

void SceneObjectPool::Reflect(ClassBuilder<SceneObjectPool>& c) {
    c.Doc("Scene objects parked per template under a named parent, with a parking strategy.");
    c.Constructor<std::string, EPoolStrategy>();
    c.StaticField("mSceneObjectPoolRoot", &SceneObjectPool::mSceneObjectPoolRoot);
    c.Field("mSceneObjectPoolStrategy", &SceneObjectPool::mSceneObjectPoolStrategy, kUsageScript);
    c.Field("mParentName", &SceneObjectPool::mParentName, kUsageScript);
    c.Method("init", &SceneObjectPool::init).Args({"template", "number"});
    c.Method("push", &SceneObjectPool::push).Args({"instanceid", "instance"});
    c.Method("pop", &SceneObjectPool::pop).Args({"template"});
    c.Method("clear", &SceneObjectPool::clear).Args({"instanceid"});
    c.Method("clearAll", &SceneObjectPool::clearAll);
}

void RegisterPoolStrategyEnum() {
    ClassRegistry::Instance()
        .Enum<EPoolStrategy>("EPoolStrategy")
        .Value("CanvasGroup", EPoolStrategy::CanvasGroup)
        .Value("Active", EPoolStrategy::Active);
}

}  // namespace tessary
