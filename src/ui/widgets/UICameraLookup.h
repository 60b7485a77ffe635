#pragma once
// The camera a UI component converts pointer positions with: the world camera of the nearest canvas
// found by walking up from the parent of the component's node (null for an overlay canvas or when
// no canvas lies above).
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"

namespace tessary {

inline Camera* FindUICamera(const Transform* node) {
    if (!node) return nullptr;
    for (const Transform* t = node->parent(); t; t = t->parent()) {
        if (Canvas* canvas = t->sceneObject()->GetComponent<Canvas>()) return canvas->worldCamera();
    }
    return nullptr;
}

}  // namespace tessary
