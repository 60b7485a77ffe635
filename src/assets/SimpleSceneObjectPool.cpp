/*
 * Keeps named first-in, first-out queues of parked scene objects and destroys those left unused
 * too long. Push stamps a copy with the game time and its active state, and Pop uses that state to
 * decide whether to reactivate it. CheckExpiry removes old copies and drops pools that have become
 * empty, releasing the asset address only when the pool ran out through expiry. The first push
 * creates the root that carries the looper driving this check, so expiry starts with it.
 */
#include "assets/SimpleSceneObjectPool.h"

#include <algorithm>

#include "assets/PoolLooper.h"
#include "assets/ResourceManagerHelper.h"
#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace tessary {

namespace {

constexpr const char* kRootName = "SimpleSceneObjectPoolRoot";

// A copy that may still be handed out: alive and not waiting for a deferred destroy.
bool Usable(const CacheItem& item) {
    // A null handle means the object is gone; a pending destroy means it still exists but soon
    // will not. Neither may be handed out.
    const SceneObject* go = item.go.TryGet();
    return go && !go->IsPendingDestroy();
}

void DestroyCopy(const CacheItem& item) {
    if (SceneObject* go = item.go.TryGet()) Destroy(go);
}

}  // namespace

SimpleSceneObjectPool* SimpleSceneObjectPool::Instance() {
    // Initialised once and never deleted, so no destructor touches scene objects at process exit.
    static SimpleSceneObjectPool* instance = new SimpleSceneObjectPool();  // lives to the end of the process
    return instance;
}

Transform* SimpleSceneObjectPool::EnsureRoot() {
    if (SceneObject* root = mSceneObjectPoolRoot.TryGet()) return root->transform();
    World* world = World::Current();
    if (!world) {
        Log::Error("SimpleSceneObjectPool: no scene to park objects in");
        return nullptr;
    }
    SceneObject* root = world->CreateObject(kRootName);
    root->transform()->SetPosition(Vector3(10000, 10000, 10000));
    DontDestroyOnLoad(root);
    // The looper sits on the root, so a root made anew after a loss brings its own expiry check.
    root->AddComponent<PoolLooper>();
    mSceneObjectPoolRoot = root->GetHandle();
    mCurrentSceneObjectPoolParent = Handle<Transform>(root->transform());
    return root->transform();
}

// A true isActive leaves the copy's active state as it is; false deactivates it while parked. The
// flag is stored with the copy so that Pop can undo exactly that.
void SimpleSceneObjectPool::Push(const std::string& name, SceneObject* instance, bool isActive,
                                 bool isAlwaysCache) {
    if (!instance || instance->IsBeingDestroyed()) {
        Log::Error("不能缓存为null的实例对象!");
        return;
    }
    Transform* root = EnsureRoot();
    if (!root) return;
    if (!isActive) instance->SetActive(false);
    instance->transform()->SetParent(root, false);
    // An existing pool is left unchanged. Pushing "a" first with isAlwaysCache true and then with
    // false keeps it true until the pool is removed.
    auto [it, created] = mSceneObjectPoolMap.try_emplace(name);
    if (created) it->second.isAlwaysCache = isAlwaysCache;
    it->second._cacheItemList.push_back(CacheItem{instance->GetHandle(), Time::time(), isActive});
}

// Taking the last copy leaves an empty pool behind: HasPool stays true until the pool is cleared
// or the expiry check drops it.
SceneObject* SimpleSceneObjectPool::Pop(const std::string& name) {
    const auto it = mSceneObjectPoolMap.find(name);
    if (it == mSceneObjectPoolMap.end()) return nullptr;
    auto& items = it->second._cacheItemList;
    while (!items.empty()) {
        // Copied by value, because pop_front destroys the queue's element.
        const CacheItem item = items.front();
        items.pop_front();
        if (!Usable(item)) continue;  // destroyed by other code: never handed out
        SceneObject* go = item.go.Get();
        if (!item.isActive) go->SetActive(true);
        return go;
    }
    return nullptr;
}

bool SimpleSceneObjectPool::HasPool(const std::string& name) const {
    return mSceneObjectPoolMap.contains(name);
}

std::size_t SimpleSceneObjectPool::CountOf(const std::string& name) const {
    const auto it = mSceneObjectPoolMap.find(name);
    return it == mSceneObjectPoolMap.end() ? 0 : it->second._cacheItemList.size();
}

// Destroys the parked copies but does not release the asset address, unlike expiry. An unknown
// name is ignored without a log.
void SimpleSceneObjectPool::Clear(const std::string& name) {
    const auto it = mSceneObjectPoolMap.find(name);
    if (it == mSceneObjectPoolMap.end()) return;
    for (const CacheItem& item : it->second._cacheItemList) DestroyCopy(item);
    mSceneObjectPoolMap.erase(it);
}

// Pools marked isAlwaysCache are emptied too; that flag only protects against expiry.
void SimpleSceneObjectPool::ClearAll() {
    for (const auto& [name, pool] : mSceneObjectPoolMap) {
        for (const CacheItem& item : pool._cacheItemList) DestroyCopy(item);
    }
    mSceneObjectPoolMap.clear();
}

// Works in two passes: the first trims the queues and notes empty pools, the second erases them,
// since erasing inside the range loop would invalidate its iterator.
void SimpleSceneObjectPool::CheckExpiry() {
    const double now = Time::time();
    mRemoveList.clear();
    for (auto& [name, pool] : mSceneObjectPoolMap) {
        if (pool.isAlwaysCache) continue;
        auto& items = pool._cacheItemList;
        const bool hadCopies = !items.empty();
        bool expired = false;
        // Newest to oldest; copies destroyed elsewhere are dropped on the way.
        for (std::size_t i = items.size(); i-- > 0;) {
            if (!Usable(items[i])) {
                // Going backwards keeps the remaining indices valid. Erasing index 1 of [A, B, C]
                // moves C to 1, but the next index visited is 0.
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (now - items[i].pushTime >= CacheTime) {
                // The limit is inclusive: with CacheTime 60, a copy pushed at 10 goes at the first
                // check where the time is 70 or more.
                DestroyCopy(items[i]);
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                expired = true;
            }
        }
        if (!items.empty()) continue;
        // A pool emptied by Pop, or whose copies were all destroyed elsewhere, is dropped without
        // this mark, so its address is not released here.
        if (hadCopies && expired) pool.isTimeout = true;
        mRemoveList.push_back(name);
    }
    for (const std::string& name : mRemoveList) {
        const auto it = mSceneObjectPoolMap.find(name);
        // Read before the erase, which destroys the pool and its flag.
        const bool release = it->second.isTimeout;
        mSceneObjectPoolMap.erase(it);
        if (release) ResourceManagerHelper::UnLoadObjectAssets(name);
    }
    mRemoveList.clear();
}

void SimpleSceneObjectPool::Reflect(ClassBuilder<SimpleSceneObjectPool>& c) {
    c.Doc("Scene-object pool by name: first in, first out; parked copies expire after CacheTime seconds.");
    c.StaticMethod("Instance", &SimpleSceneObjectPool::Instance);
    c.StaticField("CacheTime", &SimpleSceneObjectPool::CacheTime)
        .Doc("seconds of game time after which a parked copy is destroyed");
    c.StaticField("mSceneObjectPoolRoot", &SimpleSceneObjectPool::mSceneObjectPoolRoot);
    c.Method("Push", &SimpleSceneObjectPool::Push)
        .Args({"name", "instance", "isActive", "isAlwaysCache"})
        .Doc("parks the copy; name is the asset address it was made from");
    c.Method("Pop", &SimpleSceneObjectPool::Pop).Args({"name"}).Doc("the oldest parked copy, or nil");
    c.Method("HasPool", &SimpleSceneObjectPool::HasPool).Args({"name"});
    c.Method("Clear", &SimpleSceneObjectPool::Clear).Args({"name"});
    c.Method("ClearAll", &SimpleSceneObjectPool::ClearAll);
}

}  // namespace tessary
