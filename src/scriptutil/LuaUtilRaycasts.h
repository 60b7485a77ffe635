#pragma once
// The raycast family of native.LuaUtil: the pointer ray through a camera, the first hit that is not
// the caster, and up to 10 hits sorted by distance from a point (RaycastNonAlloc, on the shared
// buffers of LuaUtil).
#include <vector>

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

class Camera;

struct LuaUtilRaycasts {
    // Two hits closer than this in distance from the centre count as equally far.
    static constexpr float kSameDistance = 0.00001f;

    static RaycastHit RaycastMainCamera(Camera* camera, float maxDistance, int layerMask);
    static RaycastHit GetRayCast(const Ray& ray, int layermasker, SceneObject* selfgo, bool isplayer);
    static std::vector<RaycastHit> RaycastNonAlloc(const Vector3& center, const Ray& ray, float maxDistance,
                                                   int layerMask);
    static void Drag();
};

// Adds the family to native.LuaUtil.
void RegisterLuaUtilRaycasts();

}  // namespace tessary
