#pragma once
// Physics: the ray casts of the current world's physics scene (World::Current()), the layer
// collision matrix and the query settings.
//
// Layer masks: bit n selects layer n. -1 means the default layers (every layer except
// "Ignore Raycast", layer 2), the mask scripts pass when they do not care; a cast that must see
// layer 2 names the layers it wants.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace tessary {

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static std::uint32_t ResolveMask(int layerMask) {
        return static_cast<std::uint32_t>(layerMask == -1 ? DefaultRaycastLayers : layerMask);
    }

    // Nearest hit within maxDistance; false (hit emptied) on a miss or a bad ray.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers);
    // The nearest hits that fit into `results`, nearest first; the count. Allocates nothing.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                               int layerMask = DefaultRaycastLayers);

    // Layer collision matrix (symmetric; all pairs collide at start). Layers outside 0..31 are
    // refused with an error.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that collide with `layer`.
    static std::uint32_t CollisionMaskOf(int layer);
    static void ResetLayerCollisions();

    static bool queriesHitTriggers;
    static bool queriesHitBackfaces;
};

}  // namespace tessary
