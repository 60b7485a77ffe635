#pragma once
// Small helpers for widgets that show and hide optional nodes.
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

// Sets the node's own active flag when the node is set (and alive).
inline void SetNodeActive(const Handle<SceneObject>& node, bool active) {
    if (SceneObject* o = node.TryGet()) o->SetActive(active);
}

inline bool NodeActiveSelf(const Handle<SceneObject>& node) {
    const SceneObject* o = node.TryGet();
    return o && o->activeSelf();
}

}  // namespace tessary
