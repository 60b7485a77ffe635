/*
 * Casts rays for scripts in three ways: from a camera through the pointer, along a given ray with
 * filters on the object hit, and along a given ray with the hits sorted by their distance from a
 * point. The first two report a miss as a default RaycastHit, the third as an empty list.
 * RaycastNonAlloc works in two buffers that belong to LuaUtil and are refilled by each call; the
 * other two keep no state.
 */
#include "scriptutil/LuaUtilRaycasts.h"

#include <stdexcept>

#include "actors/CameraControl.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "script/LuaUtil.h"

namespace tessary {

RaycastHit LuaUtilRaycasts::RaycastMainCamera(Camera* camera, float maxDistance, int layerMask) {
    if (!camera) {
        CameraControl* control = CameraControl::Instance();
        // A control object without a Camera also gives null here and is caught by the check below.
        camera = control ? control->sceneObject()->GetComponent<Camera>() : nullptr;
    }
    if (!camera) throw std::runtime_error("LuaUtil.RaycastMainCamera: no camera given and no CameraControl camera");
    const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    // -1 selects the default layers, not every layer, although as a mask it has every bit set.
    const int mask = layerMask == -1 ? Physics::DefaultRaycastLayers : layerMask;
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, maxDistance, mask)) return hit;
    Log::WarningF("没有检测到点击点 distance:{0} layer:{1}", maxDistance, layerMask);
    return RaycastHit{};
}

RaycastHit LuaUtilRaycasts::GetRayCast(const Ray& ray, int layermasker, SceneObject* selfgo, bool isplayer) {
    // Returns the first hit, in the order RaycastAll delivers them, that passes the filters.
    for (const RaycastHit& hit : Physics::RaycastAll(ray, 1000.0f, layermasker)) {
        Collider* collider = hit.colliderPtr();
        SceneObject* go = collider ? collider->sceneObject() : nullptr;
        // Only the very object is skipped: a child of selfgo with its own collider still counts as
        // a hit.
        if (!go || go == selfgo) continue;
        if (isplayer && !go->GetComponent<Animator>()) continue;
        return hit;
    }
    return RaycastHit{};
}

std::vector<RaycastHit> LuaUtilRaycasts::RaycastNonAlloc(const Vector3& center, const Ray& ray, float maxDistance,
                                                         int layerMask) {
    auto& buffer = LuaUtil::RayCastHitsArray;
    auto& sorted = LuaUtil::RayCastHitsArrayResult;
    const int count = Physics::RaycastNonAlloc(ray, buffer, maxDistance, layerMask);
    sorted.reserve(buffer.size());
    sorted.clear();
    // Only the first count entries come from this cast; later ones may be left from an earlier
    // call.
    sorted.insert(sorted.end(), buffer.begin(), buffer.begin() + count);
    // Insertion sort by distance from the centre: ten hits at most, no allocation, and safe with a
    // tolerance that makes "equally far" non-transitive (a library sort needs a strict ordering).
    std::array<float, 10> distance{};
    // Measured from center and not from the ray's origin, so the order can differ from that along
    // the ray.
    for (int i = 0; i < count; ++i) distance[i] = Vector3::Distance(center, sorted[i].point);
    for (int i = 1; i < count; ++i) {
        // Both arrays are swapped together so that each distance stays with its hit. With gaps
        // above the tolerance, 5, 2, 3 becomes 2, 5, 3 and then 2, 3, 5; hits within it are not
        // swapped.
        for (int j = i; j > 0 && distance[j - 1] - distance[j] > kSameDistance; --j) {
            std::swap(distance[j - 1], distance[j]);
            std::swap(sorted[j - 1], sorted[j]);
        }
    }
    // A copy, so the result survives the next call, which refills the shared buffers.
    return std::vector<RaycastHit>(sorted.begin(), sorted.end());
}

void LuaUtilRaycasts::Drag() {}

void RegisterLuaUtilRaycasts() {
    LuaUtil::AddFamily([](ClassBuilder<LuaUtil>& c) {
        using S = LuaUtilRaycasts;
        c.StaticMethod("RaycastMainCamera", &S::RaycastMainCamera)
            .Args({"camera", "maxDistance", "layerMask"})
            .Doc("the hit under the pointer (camera nil: the CameraControl camera; mask -1: the default "
                 "layers); an empty hit (collider nil) on a miss");
        c.StaticMethod("GetRayCast", &S::GetRayCast)
            .Args({"ray", "layermasker", "selfgo", "isplayer"})
            .Doc("the first hit within 1000 that is not selfgo (and, with isplayer, has an Animator)");
        c.StaticMethod("RaycastNonAlloc", &S::RaycastNonAlloc)
            .Args({"center", "ray", "maxDistance", "layerMask"})
            .Doc("up to 10 hits, nearest to center first");
        c.StaticMethod("Drag", &S::Drag).Doc("no effect");
    });
}

}  // namespace tessary
