#pragma once
// Component: something attached to a SceneObject. A SceneObject owns its components; a component
// belongs to exactly one object for its whole life.
//
// Components are created by SceneObject::AddComponent (or by type through the registry), never
// constructed directly by game code; sceneObject() is null inside the constructor, so initialisation
// that needs the object belongs in Behaviour::Awake. A component's destructor runs after it was
// destroyed and must not call engine APIs.
//
// The template helpers (GetComponent<T> and friends) forward to the owning SceneObject and are
// defined in SceneObject.h; include that header (or Behaviour.h) to use them.
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/CloneMap.h"
#include "platform/scene/ComponentAllocator.h"
#include "platform/scene/ComponentType.h"
#include "platform/scene/Object.h"

namespace tessary {

class SceneObject;
class Transform;

class Component : public Object {
public:
    using ComponentSelf = Component;
    static constexpr std::string_view StaticTypeName() { return "Component"; }
    static ComponentType& StaticType();
    virtual const ComponentType& Type() const { return StaticType(); }
    std::string_view TypeName() const override { return "Component"; }

    // Components live in size-class slabs (ComponentAllocator.h).
    static void* operator new(std::size_t size) { return detail::ComponentAllocator::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        detail::ComponentAllocator::Deallocate(block, size);
    }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // The owner; null only inside the constructor.
    SceneObject* sceneObject() const { return sceneObject_; }
    Transform* transform() const;
    World* world() const;

    // The owner's name and tag (setting the name renames the object).
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool IsBehaviour() const { return isBehaviour_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // By registered type name (ComponentTypeRegistry); null when the name is unknown or nothing matches.
    Component* GetComponent(std::string_view typeName) const;
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
    Component* GetComponentInParent(std::string_view typeName, bool includeInactive = false) const;
    std::vector<Component*> GetComponents(std::string_view typeName) const;
    std::vector<Component*> GetComponentsInChildren(std::string_view typeName,
                                                    bool includeInactive = false) const;

    // Forwarded to the owning SceneObject.
    void SendMessage(std::string_view method, const MessageArg& arg = {}, bool requireReceiver = true) const;

    // Instantiate's field copy: called on the fresh copy, before its Awake, with the original and the
    // map of the whole copied tree. The default uses the FieldCopier of the type or of its nearest
    // base type that has one (reflection: RegisterComponent installs it, copying what the class's
    // registration block marks kUsageClone) and copies nothing otherwise. Reflected classes override
    // it only for what their registration block cannot describe (state without a reflected member, a
    // cache to rebuild); overrides call their base class first.
    virtual void CopyFrom(const Component& source, const CloneMap& map);

    // Hierarchy notifications, sent to every component of the affected objects (active or not).
    // The object (or an ancestor) is about to get a new parent.
    virtual void OnBeforeTransformParentChanged() {}
    // The object (or an ancestor) got a new parent.
    virtual void OnTransformParentChanged() {}
    // A child was added to or removed from this object.
    virtual void OnTransformChildrenChanged() {}
    // The layout rectangle of this object changed size (sent by layout-rectangle transforms).
    virtual void OnRectTransformDimensionsChange() {}

    static void Reflect(ClassBuilder<Component>& c);

protected:
    Component() { isComponent_ = true; }

private:
    friend class SceneObject;
    friend class World;
    friend class Behaviour;

    SceneObject* sceneObject_ = nullptr;
    bool isBehaviour_ = false;
};

}  // namespace tessary
