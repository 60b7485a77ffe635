#pragma once
// PhysicsScene: the colliders of one world in a dynamic bounding-volume tree (AabbTree.h), with
// ray casts and the trigger pass. A world gets its scene when its first collider is enabled and
// loses it with its last one.
//
// Keeping the tree current: before every query the scene compares Transform::ChangeEpoch() (and
// its own change flag) with the values of its last update; only when something moved does it
// re-read each collider's world matrix, and a collider's leaf moves only when it leaves its fat
// box. Queries in a frame where nothing moved cost O(log n) each.
//
// Trigger pass (every fixed step, after FixedUpdate): every pair of colliders of which at least
// one is a trigger, on different objects, whose layers collide (Physics::GetIgnoreLayerCollision)
// and whose shapes overlap, is a contact. Contacts that ended since the last step are reported
// first (OnTriggerExit), then those that began (OnTriggerEnter), each list in ascending order of
// the pair (trigger first; two triggers by instance id). For each pair the behaviours of the
// trigger's object hear first, with the other collider as argument, then those of the other
// object, with the trigger. A collider that is disabled or deactivated ends its contacts at the
// next step (behaviours that are still active hear the exit); a destroyed one ends them silently,
// as there is no collider left to name.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/AabbTree.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/World.h"

namespace tessary {

class Collider;

class PhysicsScene {
public:
    // The scene of `world`, or null when it has no enabled collider.
    static PhysicsScene* Find(const World* world);

    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    int colliderCount() const { return count_; }
    int treeHeight() const { return tree_.height(); }

    // `layerMask` is a bit set of layers (already resolved: -1 is handled by Physics).
    bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, std::uint32_t layerMask,
                 RaycastHit& hit);
    // Every hit, nearest first.
    void RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, std::uint32_t layerMask,
                    std::vector<RaycastHit>& out);
    // The nearest buffer.size() hits, nearest first; returns their count.
    int RaycastNonAlloc(const Vector3& origin, const Vector3& dir, float maxDistance, std::uint32_t layerMask,
                        std::span<RaycastHit> buffer);
    // Colliders whose world box overlaps `box` and whose layer is in the mask.
    void OverlapBox(const Bounds& box, std::uint32_t layerMask, std::vector<Collider*>& out);

    void Update();
    void StepTriggers();

private:
    friend class Collider;
    static void Attach(Collider& c);
    static void Detach(Collider& c);
    bool Accepts(const Collider& c, std::uint32_t layerMask) const;
    bool CastOne(const Collider& c, const Vector3& origin, const Vector3& dir, float maxDistance,
                 RaycastHit& hit) const;

    struct Pair {
        ObjectId first;
        ObjectId second;
        int firstId = 0;
        int secondId = 0;
        friend bool operator<(const Pair& a, const Pair& b) {
            return a.firstId != b.firstId ? a.firstId < b.firstId : a.secondId < b.secondId;
        }
        friend bool operator==(const Pair& a, const Pair& b) { return a.first == b.first && a.second == b.second; }
    };

    World& world_;
    PhaseHandlerId handler_;
    physics::AabbTree tree_;
    std::vector<Collider*> slots_;
    std::vector<int> freeSlots_;
    int count_ = 0;
    std::uint64_t epoch_ = ~std::uint64_t{0};
    bool changed_ = true;
    bool stepping_ = false;
    std::vector<Pair> contacts_;
    std::vector<Pair> scratch_;
    std::vector<RaycastHit> hitScratch_;
};

}  // namespace tessary
