/*
 * Keeps one list of enabled raycasters across all worlds, maintained by OnEnable and OnDisable,
 * and copies out those of a requested world.
 */
#include "platform/events/BaseRaycaster.h"

#include <algorithm>

namespace tessary {
namespace {

std::vector<BaseRaycaster*>& Registered() {
    static std::vector<BaseRaycaster*> raycasters;
    return raycasters;
}

}  // namespace

void BaseRaycaster::OnEnable() {
    auto& list = Registered();
    // The search keeps a raycaster from being listed, and so asked, twice; its original place in
    // the order stays.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void BaseRaycaster::OnDisable() {
    auto& list = Registered();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<BaseRaycaster*> BaseRaycaster::RegisteredRaycasters(const World* world) {
    std::vector<BaseRaycaster*> out;
    for (BaseRaycaster* r : Registered()) {
        if (!world || r->world() == world) out.push_back(r);
    }
    return out;
}

void BaseRaycaster::AppendRegistered(const World* world, std::vector<Handle<BaseRaycaster>>& out) {
    for (BaseRaycaster* r : Registered()) {
        if (!world || r->world() == world) out.emplace_back(r);
    }
}

}  // namespace tessary
