#include "assets/ObjectPool.h"

namespace tessary {

ObjectPool ObjectPool::Singleton;

void ObjectPool::Discard(Map::iterator it) {
    // Taken out of the map first: an onDispose that pushes or clears cannot touch this stack.
    std::vector<std::unique_ptr<IRecycle>> stack = std::move(it->second);
    ObjectPoolMap.erase(it);
    for (const auto& obj : stack) obj->onDispose();
}

bool ObjectPool::clear(std::size_t hashcode) {
    bool found = false;
    for (auto it = ObjectPoolMap.begin(); it != ObjectPoolMap.end();) {
        if (it->first.hash_code() != hashcode) {
            ++it;
            continue;
        }
        Discard(it);
        found = true;
        it = ObjectPoolMap.begin();  // the map may have changed under onDispose
    }
    return found;
}

void ObjectPool::clearAll() {
    while (!ObjectPoolMap.empty()) Discard(ObjectPoolMap.begin());
}

}  // namespace tessary
