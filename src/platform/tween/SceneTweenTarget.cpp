/*
 * Packs a scene object's id into a tween target's key and unpacks it again to ask the object table
 * whether that object still exists.
 */
#include "platform/tween/SceneTweenTarget.h"

namespace tessary {
namespace {

bool ObjectAlive(const void*, std::uint64_t key) {
    ObjectId id;
    id.index = static_cast<std::uint32_t>(key & 0xffffffffu);
    id.generation = static_cast<std::uint32_t>(key >> 32);
    return ObjectTable::Resolve(id) != nullptr;
}

}  // namespace

TweenTarget ObjectTweenTarget(ObjectId id) {
    if (id.IsNull()) return TweenTarget();
    return TweenTarget(id.Packed(), &ObjectAlive, nullptr);
}

}  // namespace tessary
