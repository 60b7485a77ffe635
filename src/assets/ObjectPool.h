#pragma once
// ObjectPool: plain objects kept for reuse, one stack per type, keyed by the type itself (never by a
// hash that two types could share). Pooled objects implement IRecycle: onCreate when handed out,
// onDispose when returned or discarded. The pool owns what it holds, so nothing else can destroy a
// parked object.
//
//   auto cell = ObjectPool::Singleton.pop<Cell>();    // a parked Cell, or a new one; onCreate called
//   ObjectPool::Singleton.push(std::move(cell));      // onDispose called, parked for the next pop
//
// Main thread only.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tessary {

class IRecycle {
public:
    virtual ~IRecycle() = default;
    virtual void onCreate() = 0;
    virtual void onDispose() = 0;
};

class ObjectPool {
public:
    static ObjectPool Singleton;

    std::unordered_map<std::type_index, std::vector<std::unique_ptr<IRecycle>>> ObjectPoolMap;

    // Parks `number` new objects of T.
    template <class T>
    void initialize(int number) {
        for (int i = 0; i < number; ++i) push(std::make_unique<T>());
    }

    // onDispose, then parks the object on the stack of its type. Null is ignored.
    template <class T>
    void push(std::unique_ptr<T> obj) {
        static_assert(std::is_base_of_v<IRecycle, T>, "pooled objects implement IRecycle");
        if (!obj) return;
        obj->onDispose();
        ObjectPoolMap[std::type_index(typeid(T))].push_back(std::move(obj));
    }

    // The last parked T (its stack removed when this empties it), or a new T; onCreate called either way.
    template <class T>
    std::unique_ptr<T> pop() {
        static_assert(std::is_base_of_v<IRecycle, T>, "pooled objects implement IRecycle");
        std::unique_ptr<T> obj;
        const auto it = ObjectPoolMap.find(std::type_index(typeid(T)));
        if (it != ObjectPoolMap.end() && !it->second.empty()) {
            obj.reset(static_cast<T*>(it->second.back().release()));
            it->second.pop_back();
            if (it->second.empty()) ObjectPoolMap.erase(it);
        } else {
            obj = std::make_unique<T>();
        }
        obj->onCreate();
        return obj;
    }

    // Discards the parked objects of T (onDispose each) and its stack: true when it existed.
    template <class T>
    bool clear() {
        const auto it = ObjectPoolMap.find(std::type_index(typeid(T)));
        if (it == ObjectPoolMap.end()) return false;
        Discard(it);
        return true;
    }
    // The same for the types whose typeid(T).hash_code() is `hashcode`.
    bool clear(std::size_t hashcode);
    void clearAll();

    // Parked objects of T.
    template <class T>
    std::size_t count() const {
        const auto it = ObjectPoolMap.find(std::type_index(typeid(T)));
        return it == ObjectPoolMap.end() ? 0 : it->second.size();
    }

private:
    using Map = std::unordered_map<std::type_index, std::vector<std::unique_ptr<IRecycle>>>;
    void Discard(Map::iterator it);
};

}  // namespace tessary
