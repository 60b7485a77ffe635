#pragma once
// SimpleSceneObjectPool: the pool the game scripts use for scene objects. Copies are parked by pool
// name under one far-away root and handed out again first in, first out:
//
//   SimpleSceneObjectPoolRoot (10000, 10000, 10000), kept across scene changes, carries PoolLooper
//   ├─ copy parked under "Assets/Build/Npc/a.prefab"   -> PoolItem{ _cacheItemList: [oldest .. newest] }
//   └─ ...
//
// By convention a pool's name is the full asset address its copies were made from: when the last
// copy of a pool expires (CacheTime seconds of game time after its push), the pool is dropped and
// that address released (ResourceManagerHelper::UnLoadObjectAssets). Pools pushed with
// isAlwaysCache never expire. Copies destroyed by other code are never handed out: Pop and the
// expiry check drop them. Main thread only.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

template <class T>
class ClassBuilder;

struct CacheItem {
    Handle<SceneObject> go;
    double pushTime = 0;  // game time when parked
    bool isActive = false;
};

struct PoolItem {
    bool isAlwaysCache = false;
    bool isTimeout = false;                // its last copy expired
    std::deque<CacheItem> _cacheItemList;  // push order
};

class SimpleSceneObjectPool {
public:
    // The parking root, created by the first push (again when it has been destroyed).
    static inline Handle<SceneObject> mSceneObjectPoolRoot;
    // Seconds of game time after which a parked copy expires.
    static inline double CacheTime = 60;

    Handle<Transform> mCurrentSceneObjectPoolParent;
    std::map<std::string, PoolItem> mSceneObjectPoolMap;
    std::vector<std::string> mRemoveList;

    static SimpleSceneObjectPool* Instance();

    // Parks `instance` under `name`; the first push of a name decides isAlwaysCache. A null instance
    // logs "不能缓存为null的实例对象!".
    void Push(const std::string& name, SceneObject* instance, bool isActive, bool isAlwaysCache);
    // The oldest parked live copy of `name` (activated when it was parked inactive), or null. It stays
    // under the parking root until the caller re-parents it.
    SceneObject* Pop(const std::string& name);
    bool HasPool(const std::string& name) const;
    void Clear(const std::string& name);
    void ClearAll();

    // The expiry check PoolLooper runs every CheckTime seconds.
    void CheckExpiry();
    // Parked copies of `name` (live or not), for tools and tests.
    std::size_t CountOf(const std::string& name) const;

    static void Reflect(ClassBuilder<SimpleSceneObjectPool>& c);

private:
    Transform* EnsureRoot();
};

}  // namespace tessary
