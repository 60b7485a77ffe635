#pragma once
// SceneObject: a node of the scene. It has a name, a tag, a layer, an active flag, exactly one
// Transform (created with it, never removed; possibly a subclass such as a layout rectangle) and an
// ordered list of components. The World owns every SceneObject; the object owns its components.
//
// Create objects with World::CreateObject / Instantiate; destroy them with World::Destroy (deferred
// to the end of the frame) or DestroyImmediate. Keep Handle<SceneObject> across frames.
//
// Component queries match by component type (a class declared with TESSARY_COMPONENT matches
// itself and its subclasses) or, for T not derived from Component (an interface), by dynamic_cast.
// "InChildren" searches this object then its descendants depth first; "InParent" this object then
// its ancestors; both skip objects inactive in the hierarchy unless includeInactive. Destroyed
// components are never returned.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace tessary {

class SceneObject final : public Object {
public:
    static constexpr std::string_view StaticTypeName() { return "SceneObject"; }
    std::string_view TypeName() const override { return "SceneObject"; }
    ~SceneObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }

    // Tags must be defined in the TagRegistry; an unknown tag logs "Tag: <tag> is not defined." and
    // leaves the tag unchanged. New objects are "Untagged".
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // 0..31; anything else logs an error and is ignored.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs Awake/OnEnable or OnDisable on the affected subtree at once.
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    World* world() const { return world_; }
    Handle<SceneObject> GetHandle() const { return Handle<SceneObject>(this); }
    // Marked by DontDestroyOnLoad: survives World::LoadEmptyScene while it is a root.
    bool persistent() const { return persistent_; }

    // Adds a component and, when the object is active in the hierarchy, runs its Awake and OnEnable
    // before returning. Transform types cannot be added (the object already has its one transform).
    template <class T>
    T* AddComponent() {
        static_assert(std::is_same_v<typename T::ComponentSelf, T>,
                      "declare the class with TESSARY_COMPONENT");
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const ComponentType& type);
    // Through the ComponentTypeRegistry; an unknown name logs an error and returns null.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_;
        } else {
            for (const auto& c : components_) {
                if (T* match = Match<T>(c.get())) return match;
            }
            return nullptr;
        }
    }
    Component* GetComponent(const ComponentType& type) const;
    // Null (no error) when the name is unknown or nothing matches.
    Component* GetComponent(std::string_view typeName) const;
    // The same queries by type (for scripts: by registered type name; an unknown name finds nothing).
    Component* GetComponentInChildren(const ComponentType& type, bool includeInactive = false) const;
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
    Component* GetComponentInParent(const ComponentType& type, bool includeInactive = false) const;
    Component* GetComponentInParent(std::string_view typeName, bool includeInactive = false) const;
    std::vector<Component*> GetComponents(std::string_view typeName) const;
    std::vector<Component*> GetComponentsInChildren(std::string_view typeName,
                                                    bool includeInactive = false) const;

    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (T* match = Match<T>(c.get())) out.push_back(match);
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Components in order, the transform first. Includes components destroyed during the current
    // engine call only until it returns.
    std::size_t componentCount() const { return components_.size(); }
    Component* GetComponentAtIndex(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Calls the message registered under `method` (ComponentType::AddMessage / RegisterMessage) on
    // every component of this object, in order. Inactive objects receive nothing. When no component
    // received it and requireReceiver is true, logs "SendMessage <method> has no receiver!".
    void SendMessage(std::string_view method, const MessageArg& arg = {}, bool requireReceiver = true);
    // The same on this object and every descendant (active ones only).
    void BroadcastMessage(std::string_view method, const MessageArg& arg = {}, bool requireReceiver = true);
    // The same on this object and every ancestor.
    void SendMessageUpwards(std::string_view method, const MessageArg& arg = {}, bool requireReceiver = true);

    static void Reflect(ClassBuilder<SceneObject>& c);

private:
    friend class World;
    friend class Transform;

    SceneObject(World& world, std::string name);

    template <class T>
    static T* Match(Component* c) {
        if (c->IsDestroyed()) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>) {
            static_assert(std::is_same_v<typename T::ComponentSelf, T>,
                          "declare the class with TESSARY_COMPONENT");
            return c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    // Receivers found for `method` on this object (0 when inactive).
    int DeliverMessage(std::string_view method, const MessageArg& arg);
    void CollectComponentsInChildren(const ComponentType& type, bool includeInactive,
                                     std::vector<Component*>& out) const;

    World* world_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool constructing_ = false;  // being built by Instantiate: held inactive
    bool persistent_ = false;
    std::size_t worldIndex_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (int i = 0; i < transform_->childCount(); ++i) {
        if (T* found = transform_->GetChild(i)->sceneObject()->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (int i = 0; i < transform_->childCount(); ++i) {
        transform_->GetChild(i)->sceneObject()->GetComponentsInChildren(out, includeInactive);
    }
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        if (includeInactive || o->activeInHierarchy_) o->GetComponents(out);
    }
    return out;
}

// Component's forwarding helpers (declared in Component.h).
template <class T>
T* Component::GetComponent() const {
    return sceneObject_ ? sceneObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return sceneObject_ ? sceneObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace tessary
