/*
 * Forwards ray casts to the physics scene of the current world and keeps the table of which layers
 * collide. The scene is looked up on every cast, and without one a cast finds nothing. The table
 * and the two query switches are static, so they are shared by all worlds.
 */
#include "platform/physics/Physics.h"

#include <array>

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Bit j of entry i: layers i and j collide.
std::array<std::uint32_t, 32>& Matrix() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::array<std::uint32_t, 32> matrix = [] {
        std::array<std::uint32_t, 32> m{};
        m.fill(0xFFFFFFFFu);
        return m;
    }();
    return matrix;
}

bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer < 32) return true;
    Log::Error(Format("Physics.{0}: layer {1} is outside 0..31", what, layer));
    return false;
}

PhysicsScene* CurrentScene() { return PhysicsScene::Find(World::Current()); }

}  // namespace

bool Physics::queriesHitTriggers = true;
bool Physics::queriesHitBackfaces = false;

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    // Emptied before the scene lookup, so no old hit survives a miss or a missing scene.
    hit = RaycastHit{};
    PhysicsScene* scene = CurrentScene();
    return scene && scene->Raycast(ray.origin(), ray.direction(), maxDistance, ResolveMask(layerMask), hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    if (PhysicsScene* scene = CurrentScene())
        scene->RaycastAll(ray.origin(), ray.direction(), maxDistance, ResolveMask(layerMask), out);
    return out;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask) {
    PhysicsScene* scene = CurrentScene();
    return scene ? scene->RaycastNonAlloc(ray.origin(), ray.direction(), maxDistance, ResolveMask(layerMask), results)
                 : 0;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // Both layers are checked before anything is written; if the first is bad, the second is not
    // looked at and one error is logged.
    if (!ValidLayer(layer1, "IgnoreLayerCollision") || !ValidLayer(layer2, "IgnoreLayerCollision")) return;
    auto& m = Matrix();
    const std::uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
    if (ignore) {
        // Both entries change together to keep the table symmetric: ignoring layers 3 and 5 clears
        // bit 5 of entry 3 and bit 3 of entry 5.
        m[static_cast<std::size_t>(layer1)] &= ~bit2;
        m[static_cast<std::size_t>(layer2)] &= ~bit1;
    } else {
        m[static_cast<std::size_t>(layer1)] |= bit2;
        m[static_cast<std::size_t>(layer2)] |= bit1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // A layer outside the range counts as ignored, without an error, which agrees with the empty
    // mask from CollisionMaskOf. The check also keeps the index and the shift in range.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return true;
    return ((Matrix()[static_cast<std::size_t>(layer1)] >> layer2) & 1u) == 0;
}

std::uint32_t Physics::CollisionMaskOf(int layer) {
    return layer >= 0 && layer < 32 ? Matrix()[static_cast<std::size_t>(layer)] : 0u;
}

void Physics::ResetLayerCollisions() { Matrix().fill(0xFFFFFFFFu); }

}  // namespace tessary
