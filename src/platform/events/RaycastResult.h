#pragma once
// One hit of a raycaster: what the pointer is over, and the keys EventSystem::RaycastAll sorts by.
#include <string>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"

namespace tessary {

class SceneObject;
class BaseRaycaster;

struct RaycastResult {
    Handle<SceneObject> gameObject;
    // The raycaster that produced the hit.
    Handle<BaseRaycaster> module;
    // From the event camera (or the ray origin) to the hit, world units.
    float distance = 0.0f;
    // Position of the hit in its raycaster's own result list.
    float index = 0.0f;
    // Draw order inside the raycaster: higher is drawn later, i.e. on top.
    int depth = 0;
    // Sorting layer value and order of the hit's renderer or canvas (higher is on top).
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;

    // The hit names a live object and came from a live raycaster.
    bool isValid() const;
    // The hit object, or null.
    SceneObject* object() const;
    void Clear() { *this = RaycastResult{}; }
    // "Name: ..., module: ..., distance: ..., depth: ..., sortingOrder: ..." for logs and tests.
    std::string ToString() const;
};

}  // namespace tessary
