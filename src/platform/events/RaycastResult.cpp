/*
 * Resolves a hit's two handles at the moment of asking: validity needs both to be set, while the
 * log text prints "null" for whichever one no longer resolves, so a stale hit can still be logged.
 */
#include "platform/events/RaycastResult.h"

#include "platform/events/BaseRaycaster.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

bool RaycastResult::isValid() const { return !module.IsNull() && !gameObject.IsNull(); }

SceneObject* RaycastResult::object() const { return gameObject.TryGet(); }

std::string RaycastResult::ToString() const {
    const SceneObject* o = gameObject.TryGet();
    const BaseRaycaster* m = module.TryGet();
    return Format("Name: {0}, module: {1}, distance: {2}, depth: {3}, sortingLayer: {4}, sortingOrder: {5}",
                  o ? o->name() : std::string("null"), m ? m->name() : std::string("null"), distance, depth,
                  sortingLayer, sortingOrder);
}

}  // namespace tessary
