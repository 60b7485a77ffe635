// Instantiate: deep copy of a SceneObject tree.
//
// 1. Build the copy tree, held inactive (constructing): objects with their transform type, tag,
//    layer and activeSelf, and every component created by type; each original -> copy pair is added
//    to the CloneMap.
// 2. Copy fields: CopyFrom(original, map) on every copied component, transforms included, so handles
//    into the tree can be re-pointed through the map.
// 3. Place the root (root list or parent), then release it: Awake/OnEnable run through the copy.
#include "platform/log/Log.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

struct CopyJob {
    std::vector<std::pair<const Component*, Component*>> components;
};

}  // namespace

SceneObject* World::Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    return InstantiateTree(original, parent, worldPositionStays, nullptr, nullptr, nullptr);
}

SceneObject* World::Instantiate(const SceneObject& original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    return InstantiateTree(original, parent, true, &position, &rotation, nullptr);
}

SceneObject* World::InstantiateTree(const SceneObject& original, Transform* parent, bool worldPositionStays,
                                    const Vector3* position, const Quaternion* rotation, CloneMap* mapOut) {
    if (original.IsDestroyed()) {
        Log::Error("Instantiate: the original object was destroyed");
        return nullptr;
    }
    if (parent && (parent->world() != this || parent->IsBeingDestroyed() ||
                   parent->sceneObject()->IsBeingDestroyed())) {
        Log::Error("Instantiate: the parent belongs to another world or is being destroyed");
        return nullptr;
    }
    DispatchGuard guard(*this);
    CloneMap localMap;
    CloneMap& map = mapOut ? *mapOut : localMap;
    CopyJob job;

    // 1. The copy tree.
    auto copyNode = [&](auto& self, const SceneObject& from, Transform* into) -> SceneObject* {
        SceneObject* copy = NewObject(from.name(), from.transform()->Type());
        copy->tag_ = from.tag_;
        copy->layer_ = from.layer_;
        copy->activeSelf_ = from.activeSelf_;
        map.Add(from, *copy);
        map.Add(*from.transform(), *copy->transform_);
        job.components.emplace_back(from.transform(), copy->transform_);
        if (into) {
            copy->transform_->parent_ = into;
            into->children_.push_back(copy->transform_);
        }
        for (std::size_t i = 1; i < from.componentCount(); ++i) {
            const Component* c = from.GetComponentAtIndex(i);
            if (c->IsDestroyed()) continue;
            if (!c->Type().CanCreate()) {
                Log::Error(
                    Format("Instantiate: component '{0}' cannot be created by type; skipped", c->TypeName()));
                continue;
            }
            std::unique_ptr<Component> made = c->Type().Create();
            Component* raw = made.get();
            AttachComponent(*copy, std::move(made));
            map.Add(*c, *raw);
            job.components.emplace_back(c, raw);
        }
        const Transform* t = from.transform();
        for (int i = 0; i < t->childCount(); ++i)
            self(self, *t->GetChild(i)->sceneObject(), copy->transform_);
        return copy;
    };
    SceneObject* root = copyNode(copyNode, original, nullptr);
    root->constructing_ = true;
    root->name_ = original.name() + "(Clone)";

    // 2. Field values.
    for (const auto& pair : job.components)
        detail::CallGuarded([&] { pair.second->CopyFrom(*pair.first, map); });

    // 3. Placement: as a root at the original's world pose (or the given one), then under the parent.
    Transform* rt = root->transform_;
    rt->parent_ = nullptr;
    roots_.push_back(rt);
    const Transform* ot = original.transform();
    const bool keepWorld = parent == nullptr || worldPositionStays;
    if (position) {
        rt->localPosition_ = *position;
        rt->localRotation_ = *rotation;
        rt->localScale_ = ot->localScale();
    } else if (keepWorld) {
        rt->localPosition_ = ot->position();
        rt->localRotation_ = ot->rotation();
        rt->localScale_ = parent ? ot->lossyScale() : ot->localScale();
    }
    rt->MarkDirty();
    if (parent) rt->Reattach(parent, keepWorld);

    root->constructing_ = false;
    RefreshActive(*root);
    if (parent && !root->IsDestroyed() && !parent->IsDestroyed()) {
        std::vector<Handle<Component>> components;
        SceneObject* p = parent->sceneObject();
        for (std::size_t i = 0; i < p->componentCount(); ++i)
            components.emplace_back(p->GetComponentAtIndex(i));
        for (const auto& c : components) {
            if (Component* component = c.TryGet())
                detail::CallGuarded([&] { component->OnTransformChildrenChanged(); });
        }
    }
    return root->IsDestroyed() ? nullptr : root;
}

}  // namespace tessary
