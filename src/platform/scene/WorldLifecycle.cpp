// Activation, enabling and destruction: the order of Awake / OnEnable / Start / OnDisable /
// OnDestroy (documented in Behaviour.h) and the bookkeeping that keeps the per-frame lists and the
// task scheduler in step with it.
#include <algorithm>

#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"
#include "platform/scene/WorldBehaviourSteps.h"

namespace tessary {
namespace {

void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) CollectSubtree(*t->GetChild(i)->sceneObject(), out);
}

}  // namespace

void World::RefreshActive(SceneObject& object) {
    if (object.IsDestroyed()) return;
    if (WantsActive(object)) {
        SceneObject* const tops[] = {&object};
        ActivateTogether(tops);
        return;
    }
    if (!object.activeInHierarchy_) return;
    DispatchGuard guard(*this);
    Deactivate(object);
}

void World::Deactivate(SceneObject& object) {
    object.activeInHierarchy_ = false;
    {
        // The behaviours as they are now: OnDisable callbacks may add or remove components.
        BehaviourSnapshot behaviours(behaviourScratch_);
        TakeBehaviours(object, behaviours);
        for (Behaviour* b : behaviours) {
            // A callback that flipped the state again has handled the rest of this object itself.
            if (object.activeInHierarchy_) return;
            if (!b->IsDestroyed()) DeactivateBehaviour(*b, true);
        }
    }
    const std::vector<Transform*>& current = object.transform_->children_;
    if (current.empty()) return;
    InlineSnapshot<Transform*, 8> children(transformScratch_);
    for (Transform* child : current) children.push_back(child);
    for (Transform* child : children) {
        if (object.activeInHierarchy_ || object.IsDestroyed()) return;
        if (child->IsDestroyed() || child->parent_ != object.transform_) continue;
        // Under this inactive object a child never wants to be active: it only turns off.
        SceneObject& childObject = *child->sceneObject();
        if (!childObject.IsDestroyed() && childObject.activeInHierarchy_) Deactivate(childObject);
    }
}

bool World::WantsActive(const SceneObject& object) const {
    const Transform* parent = object.transform_->parent_;
    return object.activeSelf_ && !object.constructing_ && !object.destroying_ &&
           (!parent || parent->sceneObject()->activeInHierarchy_);
}

void World::MarkActive(SceneObject& object, std::vector<SceneObject*>& marked) {
    if (object.IsDestroyed() || object.activeInHierarchy_ || !WantsActive(object)) return;
    MarkSubtree(object, marked);
}

void World::MarkSubtree(SceneObject& object, std::vector<SceneObject*>& marked) {
    object.activeInHierarchy_ = true;
    marked.push_back(&object);
    for (Transform* child : object.transform_->children_) {
        if (child->IsDestroyed()) continue;
        // The parent is active now: a child follows its own flags (WantsActive without the parent).
        SceneObject& c = *child->sceneObject();
        if (!c.IsDestroyed() && !c.activeInHierarchy_ && c.activeSelf_ && !c.constructing_ && !c.destroying_)
            MarkSubtree(c, marked);
    }
}

void World::ActivateTogether(std::span<SceneObject* const> tops) {
    DispatchGuard guard(*this);
    // First every object that turns on is active in the hierarchy, then the behaviours wake: an
    // Awake or OnEnable finds (and may change) any object of the set, as when a scene appears at once.
    // The guard keeps the memory of objects destroyed meanwhile, so the raw pointers stay testable.
    ScratchVectors<SceneObject*>::Lease marked(objectScratch_);
    for (SceneObject* top : tops) {
        if (top) MarkActive(*top, *marked);
    }
    for (SceneObject* object : *marked) {
        // Destroyed or deactivated again by an earlier callback: its own refresh has handled it.
        if (object->IsDestroyed() || !object->activeInHierarchy_) continue;
        BehaviourSnapshot behaviours(behaviourScratch_);
        TakeBehaviours(*object, behaviours);
        for (Behaviour* b : behaviours) {
            if (!object->activeInHierarchy_ || object->IsDestroyed()) break;
            if (!b->IsDestroyed()) ActivateBehaviour(*b);
        }
    }
}

void World::SetActiveTogether(std::span<const std::pair<SceneObject*, bool>> objects) {
    ScratchVectors<SceneObject*>::Lease turningOn(objectScratch_);
    for (const auto& [object, active] : objects) {
        if (!object || object->IsDestroyed() || object->activeSelf_ == active) continue;
        if (active) {
            object->activeSelf_ = true;
            turningOn->push_back(object);
        } else {
            object->SetActive(false);
        }
    }
    ActivateTogether(*turningOn);
}

void World::BehaviourEnabledChanged(Behaviour& b) {
    if (b.IsBeingDestroyed() || !b.sceneObject_) return;
    SceneObject& object = *b.sceneObject_;
    DispatchGuard guard(*this);
    if (b.enabled_) {
        if (b.awoken_ && !b.live_ && object.activeInHierarchy_) {
            b.live_ = true;
            BecameLive(b);
            detail::CallGuarded([&] { b.OnEnable(); });
        }
    } else if (b.live_) {
        b.live_ = false;
        LeftLive(b);
        detail::CallGuarded([&] { b.OnDisable(); });
    }
}

void World::DestroyObjectNow(SceneObject& object) {
    if (object.IsBeingDestroyed()) return;
    DispatchGuard guard(*this);

    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) o->destroying_ = true;
    RefreshActive(object);  // OnDisable through the subtree (when it was active)

    for (SceneObject* o : subtree) {
        std::vector<Component*> components;
        for (const auto& c : o->components_) components.push_back(c.get());
        for (Component* c : components) {
            if (c->IsDestroyed() || !c->isBehaviour_) continue;
            auto& b = *static_cast<Behaviour*>(c);
            StopWork(b);
            if (b.awoken_ && !b.destroyNotified_) {
                b.destroyNotified_ = true;
                detail::CallGuarded([&] { b.OnDestroy(); });
            }
            StopWork(b);
        }
    }

    Transform* transform = object.transform_;
    Transform* parent = transform->parent_;
    auto& siblings = transform->SiblingList();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), transform), siblings.end());
    transform->parent_ = nullptr;

    // Collect again: OnDestroy may have added children or components (never awoken: inactive).
    subtree.clear();
    CollectSubtree(object, subtree);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        for (const auto& c : o->components_) {
            if (c->isBehaviour_) LeftLive(*static_cast<Behaviour*>(c.get()));
            c->ReleaseSlot();
        }
        o->ReleaseSlot();
        const std::size_t index = o->worldIndex_;
        graveyard_.push_back(std::move(objects_[index]));
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->worldIndex_ = index;
        }
        objects_.pop_back();
    }

    if (parent && !parent->IsBeingDestroyed() && !parent->sceneObject()->IsBeingDestroyed()) {
        SceneObject* p = parent->sceneObject();
        std::vector<Handle<Component>> components;
        for (const auto& c : p->components_) components.emplace_back(c.get());
        for (const auto& c : components) {
            if (Component* component = c.TryGet())
                detail::CallGuarded([&] { component->OnTransformChildrenChanged(); });
        }
    }
}

void World::DestroyComponentNow(Component& component) {
    if (component.IsBeingDestroyed()) return;
    if (component.Type().IsTransform()) {
        Log::Error(
            Format("Can't destroy Transform component of '{0}'. If you want to destroy the game object, "
                   "please call 'Destroy' on the game object instead.",
                   component.name()));
        return;
    }
    SceneObject& object = *component.sceneObject_;
    DispatchGuard guard(*this);
    component.destroying_ = true;
    if (component.isBehaviour_) {
        auto& b = static_cast<Behaviour&>(component);
        DeactivateBehaviour(b, true);
        if (b.awoken_ && !b.destroyNotified_) {
            b.destroyNotified_ = true;
            detail::CallGuarded([&] { b.OnDestroy(); });
        }
        StopWork(b);
        LeftLive(b);
    }
    if (component.IsDestroyed()) return;
    auto& components = object.components_;
    auto it = std::find_if(components.begin(), components.end(),
                           [&](const auto& c) { return c.get() == &component; });
    component.ReleaseSlot();
    if (it != components.end()) {
        graveyard_.push_back(std::move(*it));
        components.erase(it);
    }
}

void World::FlushGraveyard() {
    while (!graveyard_.empty()) {
        std::vector<std::unique_ptr<Object>> dead;
        dead.swap(graveyard_);
        dead.clear();
    }
}

}  // namespace tessary
