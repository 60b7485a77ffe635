/*
 * Builds, links, searches and tears down a world's scene tree. objects_ owns the SceneObjects,
 * while roots_ and the transforms' child lists hold raw pointers that give the tree its order, so
 * creation has to fill both. Callbacks may change the tree while it is being walked, so loops here
 * that run them go over snapshots of handles, and a DispatchGuard holds back freeing until the
 * outermost guard ends. Destroy only queues a request with a due time; DestroyImmediate and
 * LoadEmptyScene act at once. Name and tag searches go depth first in sibling order.
 */
#include "platform/scene/World.h"
#include "platform/scene/WorldBehaviourSteps.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/TagLayerRegistry.h"

namespace tessary {
namespace {

World* gCurrent = nullptr;

// Maps a SceneObject to itself and a component to its object. Callers rely on this: a non-null
// owner that differs from the argument proves that the argument is a Component.
SceneObject* OwnerOf(Object* object) {
    if (auto* o = dynamic_cast<SceneObject*>(object)) return o;
    if (auto* c = dynamic_cast<Component*>(object)) return c->sceneObject();
    return nullptr;
}

}  // namespace

// tasks_ is built from time_, which works because World.h declares time_ before tasks_; members
// are initialised in declaration order, not in the order written here.
World::World(std::shared_ptr<Clock> clock) : time_(std::move(clock)), tasks_(time_) {}

World::~World() {
    {
        // Makes this world current so that OnDisable and OnDestroy see its time and input. The
        // inner block ends the scope, and with it the guard, before the remaining storage is
        // released.
        Scope scope(*this);
        DispatchGuard guard(*this);
        // Roots may appear while others are destroyed (OnDestroy creating objects): repeat until empty.
        for (int round = 0; round < 16 && !roots_.empty(); ++round) {
            // Destroying one root may destroy or re-parent others and so change roots_, hence the
            // copy as handles; a root already gone gives null from TryGet. The cap of 16 rounds
            // ends the loop even if every OnDestroy creates a new root.
            std::vector<Handle<SceneObject>> roots;
            for (Transform* root : roots_) roots.push_back(root->sceneObject()->GetHandle());
            for (const auto& root : roots) {
                if (SceneObject* o = root.TryGet()) DestroyObjectNow(*o);
            }
        }
        tasks_.Clear();
    }
    FlushGraveyard();
    objects_.clear();
    // If this world was current before destruction began, the Scope above has just reinstalled it,
    // so the global must be cleared here or it would dangle.
    if (gCurrent == this) SetCurrent(nullptr);
}

World* World::Current() { return gCurrent; }

void World::SetCurrent(World* world) {
    gCurrent = world;
    TimeState::SetCurrent(world ? &world->time_ : nullptr);
    InputState::SetCurrent(world ? &world->input_ : nullptr);
}

// ---- creating

SceneObject* World::NewObject(std::string name, const ComponentType& transformType) {
    // A pointer rather than the reference, because the fallback below has to switch to another
    // type.
    const ComponentType* type = &transformType;
    if (!type->IsTransform() || !type->CanCreate()) {
        Log::Error(
            Format("CreateObject: '{0}' is not a creatable Transform type; using Transform", type->name()));
        type = &Transform::StaticType();
    }
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject* raw = object.get();
    // Read before push_back, so it equals the object's slot in objects_: with three objects
    // present the new one gets index 3.
    raw->worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    std::unique_ptr<Component> transform = type->Create();
    // The cast holds because the type passed IsTransform or was replaced by Transform itself. The
    // transform is attached first, so it is component 0 of a new object.
    raw->transform_ = static_cast<Transform*>(transform.get());
    AttachComponent(*raw, std::move(transform));
    return raw;
}

void World::AttachComponent(SceneObject& object, std::unique_ptr<Component> component) {
    component->sceneObject_ = &object;
    object.components_.push_back(std::move(component));
}

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    return CreateObject(std::move(name), Transform::StaticType(), parent);
}

SceneObject* World::CreateObject(std::string name, const ComponentType& transformType, Transform* parent) {
    if (parent && (parent->world() != this || parent->IsBeingDestroyed() ||
                   parent->sceneObject()->IsBeingDestroyed())) {
        Log::Error(
            "CreateObject: the parent belongs to another world or is being destroyed; creating a root");
        parent = nullptr;
    }
    // Callbacks below may destroy the new object; the guard keeps its memory readable for the
    // IsDestroyed test at the end.
    DispatchGuard guard(*this);
    SceneObject* object = NewObject(std::move(name), transformType);
    // The parent is set first because SiblingList takes no argument and must work out the list
    // from the transform itself.
    object->transform_->parent_ = parent;
    object->transform_->SiblingList().push_back(object->transform_);
    // A new transform starts with clean identity caches; without this, a child of a parent at (5,
    // 0, 0) would report the origin as its world position.
    object->transform_->MarkDirty();
    RefreshActive(*object);
    if (parent) {
        // Handles are collected before any call, since OnTransformChildrenChanged may add or
        // remove components on the parent and upset a direct walk.
        std::vector<Handle<Component>> components;
        SceneObject* p = parent->sceneObject();
        for (std::size_t i = 0; i < p->componentCount(); ++i)
            components.emplace_back(p->GetComponentAtIndex(i));
        for (const auto& c : components) {
            if (Component* component = c.TryGet())
                detail::CallGuarded([&] { component->OnTransformChildrenChanged(); });
        }
    }
    return object->IsDestroyed() ? nullptr : object;
}

Component* World::AddComponentTo(SceneObject& object, const ComponentType& type) {
    if (object.IsBeingDestroyed()) {
        Log::Error(Format("AddComponent: '{0}' is being destroyed", object.name()));
        return nullptr;
    }
    if (type.IsTransform()) {
        Log::Error(Format("AddComponent: '{0}' already has its Transform; a SceneObject has exactly one",
                          object.name()));
        return nullptr;
    }
    if (!type.CanCreate()) {
        Log::Error(Format("AddComponent: '{0}' cannot be created (abstract or without a default constructor)",
                          type.name()));
        return nullptr;
    }
    DispatchGuard guard(*this);
    std::unique_ptr<Component> component = type.Create();
    Component* raw = component.get();
    AttachComponent(object, std::move(component));
    // On an inactive object the behaviour is only attached, not activated. Activation runs user
    // code that may destroy the component, so the return value is checked afterwards.
    if (raw->isBehaviour_ && object.activeInHierarchy_) ActivateBehaviour(*static_cast<Behaviour*>(raw));
    return raw->IsDestroyed() ? nullptr : raw;
}

// ---- destroying

void World::Destroy(Object* object, double delaySeconds) {
    if (!object || object->IsDestroyed()) return;
    SceneObject* owner = OwnerOf(object);
    if (!owner) return;
    if (owner->world_ != this) {
        owner->world_->Destroy(object, delaySeconds);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object); c && c->Type().IsTransform()) {
        Log::Error(
            Format("Can't destroy Transform component of '{0}'. If you want to destroy the game object, "
                   "please call 'Destroy' on the game object instead.",
                   owner->name()));
        return;
    }
    // The first request wins even when a later one is sooner: a delay of 5 followed by a delay of
    // 1 still waits 5 seconds.
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    // Negative, NaN and infinite delays all become 0. With frameTime at 10, a delay of 2.5 is due
    // at 12.5.
    const double delay = std::isfinite(delaySeconds) && delaySeconds > 0.0 ? delaySeconds : 0.0;
    pendingDestroys_.push_back({Handle<Object>(object), time_.frameTime() + delay});
}

void World::DestroyImmediate(Object* object) {
    // Tests IsBeingDestroyed, not IsDestroyed as Destroy does, so a call from the target's own
    // teardown does not start it a second time.
    if (!object || object->IsBeingDestroyed()) return;
    SceneObject* owner = OwnerOf(object);
    if (!owner) return;
    if (owner->world_ != this) {
        owner->world_->DestroyImmediate(object);
        return;
    }
    if (object == owner) {
        DestroyObjectNow(*owner);
    } else {
        DestroyComponentNow(*static_cast<Component*>(object));
    }
}

void World::DontDestroyOnLoad(Object* object) {
    SceneObject* owner = object && !object->IsDestroyed() ? OwnerOf(object) : nullptr;
    if (!owner) return;
    if (owner->transform_->parent_) {
        Log::Warning(
            "DontDestroyOnLoad only works for root SceneObjects or components on root SceneObjects.");
        return;
    }
    owner->persistent_ = true;
}

void World::LoadEmptyScene() {
    DispatchGuard guard(*this);
    // The list is fixed before the first callback runs, so roots created by OnDestroy during the
    // change are kept.
    std::vector<Handle<SceneObject>> doomed;
    for (Transform* root : roots_) {
        if (!root->sceneObject()->persistent_) doomed.push_back(root->sceneObject()->GetHandle());
    }
    for (const auto& handle : doomed) {
        if (SceneObject* o = handle.TryGet()) DestroyObjectNow(*o);
    }
}

// ---- queries

std::vector<SceneObject*> World::rootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (Transform* root : roots_) out.push_back(root->sceneObject());
    return out;
}

namespace {

// Checks the object before its children, so a parent wins over a descendant of the same name. An
// inactive object ends the search of its whole subtree, as nothing below it can be active.
SceneObject* FindActive(Transform* t, std::string_view name) {
    SceneObject* o = t->sceneObject();
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (int i = 0; i < t->childCount(); ++i) {
        if (SceneObject* found = FindActive(t->GetChild(i), name)) return found;
    }
    return nullptr;
}

// With firstOnly, a filled out vector also stops the calls still pending for later siblings, so at
// most one object is collected.
void CollectTagged(Transform* t, std::string_view tag, std::vector<SceneObject*>& out, bool firstOnly) {
    SceneObject* o = t->sceneObject();
    if (!o->activeInHierarchy() || (firstOnly && !out.empty())) return;
    if (o->CompareTag(tag)) {
        out.push_back(o);
        if (firstOnly) return;
    }
    for (int i = 0; i < t->childCount(); ++i) CollectTagged(t->GetChild(i), tag, out, firstOnly);
}

}  // namespace

SceneObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (Transform* root : roots_) {
            if (SceneObject* found = FindActive(root, nameOrPath)) return found;
        }
        return nullptr;
    }
    std::string_view path = nameOrPath;
    // front() is valid because the text contains a '/'. "/A/B/C" becomes root name "A" and rest
    // "B/C"; "/A" leaves rest empty, which Transform::Find resolves to the root itself. "/", "//A"
    // and "A/" are refused below.
    if (path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (rootName.empty() || (slash != std::string_view::npos && rest.empty())) return nullptr;
    // Roots may share a name, so a root whose path is missing or leads to an inactive object does
    // not end the search; the next one is tried.
    for (Transform* root : roots_) {
        if (root->sceneObject()->name() != rootName) continue;
        Transform* found = root->Find(rest);
        if (found && found->sceneObject()->activeInHierarchy()) return found->sceneObject();
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    if (!TagRegistry::IsDefined(tag)) {
        Log::Error(Format("Tag: {0} is not defined.", tag));
        return nullptr;
    }
    std::vector<SceneObject*> out;
    for (Transform* root : roots_) {
        CollectTagged(root, tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (!TagRegistry::IsDefined(tag)) {
        Log::Error(Format("Tag: {0} is not defined.", tag));
        return out;
    }
    for (Transform* root : roots_) CollectTagged(root, tag, out, false);
    return out;
}

// ---- free functions

void Destroy(Object* object, double delaySeconds) {
    // A null or already destroyed object is ignored without a log entry.
    if (SceneObject* owner = object && !object->IsDestroyed() ? OwnerOf(object) : nullptr) {
        owner->world()->Destroy(object, delaySeconds);
    }
}

void DestroyImmediate(Object* object) {
    if (SceneObject* owner = object && !object->IsBeingDestroyed() ? OwnerOf(object) : nullptr) {
        owner->world()->DestroyImmediate(object);
    }
}

void DontDestroyOnLoad(Object* object) {
    if (SceneObject* owner = object && !object->IsDestroyed() ? OwnerOf(object) : nullptr) {
        owner->world()->DontDestroyOnLoad(object);
    }
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    // A parent decides the world, because a copy cannot be placed under a transform of another
    // world.
    World* world = parent ? parent->world() : World::Current();
    if (!world) world = original.world();
    return world->Instantiate(original, parent, worldPositionStays);
}

}  // namespace tessary
