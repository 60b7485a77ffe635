/*
 * Keeps one scene per world in a per-thread list and answers ray, box and trigger queries from it.
 * Attach creates the scene on demand and gives a collider a slot in slots_ and a tree leaf that
 * carries the slot index; Detach undoes both. A query first calls Update to bring cached shapes
 * and leaves up to date, then takes candidates from the tree and tests the colliders themselves.
 * On the fixed step StepTriggers compares the overlapping pairs with those in contacts_ and tells
 * behaviours about the difference.
 */
#include "platform/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {
namespace {

// One scene per world; worlds belong to one thread each. Never destroyed, so a world that
// outlives the thread's other objects at exit can still detach its colliders.
std::vector<std::unique_ptr<PhysicsScene>>& Scenes() {
    // Each thread has its own list, so Find on another thread returns null for a world whose scene
    // was made here.
    thread_local auto* scenes = new std::vector<std::unique_ptr<PhysicsScene>>();
    return *scenes;
}

// Erasing the unique_ptr destroys the scene, so a caller must not touch it afterwards. Other
// scenes stay at their heap addresses, which keeps the scene_ pointers of their colliders valid.
void DropScene(PhysicsScene* scene) {
    auto& scenes = Scenes();
    for (auto it = scenes.begin(); it != scenes.end(); ++it) {
        if (it->get() == scene) {
            scenes.erase(it);
            return;
        }
    }
}

// The distance formulas assume a unit direction. The squared length may be off by less than 0.001:
// a length of 1.01 gives 1.0201 and is refused. An infinite maxDistance passes.
bool ValidRay(const Vector3& origin, const Vector3& dir, float maxDistance) {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
           std::fabs(dir.sqrMagnitude() - 1.0f) < 1e-3f && maxDistance >= 0.0f;  // NaN fails too
}

// Nearest first; equal distances by collider creation, so the order never depends on the tree.
bool ByDistance(const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    const Collider* ca = a.collider.TryGet();
    const Collider* cb = b.collider.TryGet();
    // A hit whose collider is gone sorts as id 0.
    return (ca ? ca->GetInstanceID() : 0) < (cb ? cb->GetInstanceID() : 0);
}

template <bool Enter>
void Notify(const Handle<Collider>& self, const Handle<Collider>& other) {
    Collider* me = self.TryGet();
    if (!me || !me->sceneObject()) return;
    // Callbacks may add or destroy components, so the list is taken up front as handles and both
    // sides are resolved again before every call.
    std::vector<Handle<Behaviour>> behaviours;
    for (Behaviour* b : me->sceneObject()->GetComponents<Behaviour>()) behaviours.emplace_back(b);
    for (const Handle<Behaviour>& handle : behaviours) {
        Behaviour* b = handle.TryGet();
        if (!b) continue;
        Collider* o = other.TryGet();
        if (!o) return;
        if constexpr (Enter) {
            if (b->Type().Has(kHasOnTriggerEnter)) b->SendTriggerEnter(*o);
        } else {
            if (b->Type().Has(kHasOnTriggerExit)) b->SendTriggerExit(*o);
        }
    }
}

}  // namespace

PhysicsScene* PhysicsScene::Find(const World* world) {
    for (const auto& s : Scenes())
        if (&s->world_ == world) return s.get();
    return nullptr;
}

PhysicsScene::PhysicsScene(World& world) : world_(world) {
    // The handler captures this, so the destructor has to remove it.
    handler_ = world.AddPhaseHandler(
        FramePhase::FixedStep,
        [this](World&) {
            StepTriggers();
            // Detach leaves an emptied scene alive while callbacks run, so the drop happens here,
            // after StepTriggers has returned.
            if (count_ == 0) DropScene(this);
        },
        0);
}

PhysicsScene::~PhysicsScene() { world_.RemovePhaseHandler(handler_); }

void PhysicsScene::Attach(Collider& c) {
    World* world = c.world();
    if (!world || c.scene_) return;
    PhysicsScene* scene = Find(world);
    if (!scene) {
        Scenes().push_back(std::make_unique<PhysicsScene>(*world));
        scene = Scenes().back().get();
    }
    // Slots are reused but never compacted, because the tree leaves hold slot indices that must
    // keep their meaning.
    int slot;
    if (!scene->freeSlots_.empty()) {
        slot = scene->freeSlots_.back();
        scene->freeSlots_.pop_back();
    } else {
        slot = static_cast<int>(scene->slots_.size());
        scene->slots_.push_back(nullptr);
    }
    scene->slots_[static_cast<std::size_t>(slot)] = &c;
    // The shape has to be current before Insert, since the leaf is built from the cached bounds.
    c.shapeDirty_ = true;
    c.RefreshWorldShape();
    c.proxy_ = scene->tree_.Insert(c.cachedBounds(), static_cast<std::uint32_t>(slot));
    c.movedSinceTree_ = false;
    c.slot_ = slot;
    c.scene_ = scene;
    ++scene->count_;
    scene->changed_ = true;
}

void PhysicsScene::Detach(Collider& c) {
    PhysicsScene* scene = c.scene_;
    if (!scene) return;
    scene->tree_.Remove(c.proxy_);
    // A null slot makes the next trigger pass miss this collider, which is how its contacts come
    // to an end.
    scene->slots_[static_cast<std::size_t>(c.slot_)] = nullptr;
    scene->freeSlots_.push_back(c.slot_);
    c.scene_ = nullptr;
    c.proxy_ = -1;
    c.slot_ = -1;
    --scene->count_;
    scene->changed_ = true;
    // Kept while its trigger pass runs; the pass drops it afterwards.
    if (scene->count_ == 0 && !scene->stepping_) DropScene(scene);
}

// The epoch is read before the loop and stored after it, so a transform change made in between
// causes another pass next time.
void PhysicsScene::Update() {
    const std::uint64_t epoch = Transform::ChangeEpoch();
    if (epoch == epoch_ && !changed_) return;
    for (Collider* c : slots_) {
        if (!c) continue;
        c->RefreshWorldShape();
        if (c->movedSinceTree_) tree_.Move(c->proxy_, c->cachedBounds());
        c->movedSinceTree_ = false;
    }
    epoch_ = epoch;
    changed_ = false;
}

bool PhysicsScene::Accepts(const Collider& c, std::uint32_t layerMask) const {
    if (c.isTrigger() && !Physics::queriesHitTriggers) return false;
    // Masking with 31 keeps the shift within the 32 bits. Layer 3 with mask 8 gives 8 >> 3 = 1 and
    // is accepted.
    return ((layerMask >> (c.sceneObject()->layer() & 31)) & 1u) != 0;
}

bool PhysicsScene::CastOne(const Collider& c, const Vector3& origin, const Vector3& dir, float maxDistance,
                           RaycastHit& hit) const {
    physics::RayHitInfo info;
    int triangle = -1;
    if (!c.CastWorldRay(origin, dir, maxDistance, Physics::queriesHitBackfaces, info, triangle)) return false;
    hit.point = origin + dir * info.distance;
    hit.normal = info.normal;
    hit.distance = info.distance;
    hit.collider = &c;
    hit.triangleIndex = triangle;
    return true;
}

bool PhysicsScene::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, std::uint32_t layerMask,
                           RaycastHit& hit) {
    hit = RaycastHit{};
    if (!ValidRay(origin, dir, maxDistance)) return false;
    Update();
    bool found = false;
    // The returned value becomes the new search limit: a closer hit shortens the ray, anything
    // else leaves it unchanged. A hit exactly at the limit still gets through CastOne, so ties
    // reach ByDistance.
    tree_.RayQuery(origin, dir, maxDistance, [&](std::uint32_t slot, float limit) {
        const Collider* c = slots_[slot];
        RaycastHit h;
        if (!c || !Accepts(*c, layerMask) || !CastOne(*c, origin, dir, limit, h)) return limit;
        if (found && !ByDistance(h, hit)) return limit;  // ties go to the older collider
        hit = h;
        found = true;
        return h.distance;
    });
    return found;
}

void PhysicsScene::RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, std::uint32_t layerMask,
                              std::vector<RaycastHit>& out) {
    out.clear();
    if (!ValidRay(origin, dir, maxDistance)) return;
    Update();
    tree_.RayQuery(origin, dir, maxDistance, [&](std::uint32_t slot, float limit) {
        const Collider* c = slots_[slot];
        RaycastHit h;
        if (c && Accepts(*c, layerMask) && CastOne(*c, origin, dir, limit, h)) out.push_back(h);
        // The limit stays at full length, since farther hits are wanted as well.
        return limit;
    });
    std::sort(out.begin(), out.end(), &ByDistance);  // in place: no allocation
}

int PhysicsScene::RaycastNonAlloc(const Vector3& origin, const Vector3& dir, float maxDistance,
                                  std::uint32_t layerMask, std::span<RaycastHit> buffer) {
    if (buffer.empty()) return 0;
    // All hits are gathered and sorted before the cut: with five hits and two places, the two
    // nearest are copied. Places past the returned count keep their old contents.
    RaycastAll(origin, dir, maxDistance, layerMask, hitScratch_);
    const std::size_t n = std::min(buffer.size(), hitScratch_.size());
    std::copy_n(hitScratch_.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

void PhysicsScene::OverlapBox(const Bounds& box, std::uint32_t layerMask, std::vector<Collider*>& out) {
    out.clear();
    Update();
    tree_.BoxQuery(box, [&](std::uint32_t slot) {
        Collider* c = slots_[slot];
        // Leaves are larger than the colliders' boxes, so the real box is tested again. Shapes are
        // not compared, and the results come in tree order.
        if (c && Accepts(*c, layerMask) && c->cachedBounds().Intersects(box)) out.push_back(c);
    });
}

void PhysicsScene::StepTriggers() {
    Update();
    scratch_.clear();
    for (Collider* c : slots_) {
        // Only triggers start a search, so a pair with one trigger is found once, with the trigger
        // first.
        if (!c || !c->isTrigger()) continue;
        const int layer = c->sceneObject()->layer();
        const int cid = c->GetInstanceID();
        tree_.BoxQuery(c->cachedBounds(), [&](std::uint32_t slot) {
            const Collider* o = slots_[slot];
            if (!o || o == c || o->sceneObject() == c->sceneObject()) return;
            // For triggers 5 and 9, the search from 5 records (5, 9) and the search from 9 skips
            // 5.
            if (o->isTrigger() && o->GetInstanceID() < cid) return;  // counted from the other trigger
            if (Physics::GetIgnoreLayerCollision(layer, o->sceneObject()->layer())) return;
            if (!OverlapColliders(*c, *o)) return;
            scratch_.push_back({c->objectId(), o->objectId(), cid, o->GetInstanceID()});
        });
    }
    // set_difference needs both lists sorted by the same operator<; contacts_ already is, being
    // the sorted scratch_ of an earlier step.
    std::sort(scratch_.begin(), scratch_.end());
    std::vector<Pair> ended, began;
    std::set_difference(contacts_.begin(), contacts_.end(), scratch_.begin(), scratch_.end(),
                        std::back_inserter(ended));
    std::set_difference(scratch_.begin(), scratch_.end(), contacts_.begin(), contacts_.end(),
                        std::back_inserter(began));
    // Swapped before any callback, so contacts_ already holds this step's state; the loops below
    // walk local lists that callbacks cannot alter.
    contacts_.swap(scratch_);
    if (ended.empty() && began.empty()) return;
    // Without this flag, a callback that disables the last collider would destroy the scene in the
    // middle of the loop.
    stepping_ = true;
    for (const Pair& p : ended) {
        const auto a = Handle<Collider>::FromId(p.first), b = Handle<Collider>::FromId(p.second);
        Notify<false>(a, b);
        Notify<false>(b, a);
    }
    for (const Pair& p : began) {
        const auto a = Handle<Collider>::FromId(p.first), b = Handle<Collider>::FromId(p.second);
        Notify<true>(a, b);
        Notify<true>(b, a);
    }
    stepping_ = false;
}

}  // namespace tessary
