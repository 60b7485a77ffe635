/*
 * Forwards a component's lookups, naming and messages to the object that owns it. While the owner
 * pointer is still unset, as in a constructor, queries return null, false, an empty text or an
 * empty list, and renaming or sending a message does nothing. Copying is separate: it walks from
 * the component's own type towards its bases and hands the work to one field copier. The
 * reflection block at the end publishes the same lookups by name, with short forms that fill in
 * the optional arguments.
 */
#include "platform/scene/Component.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {
namespace {

// One string that lives for the rest of the program, so name() and tag() can return a reference
// even without an owner; a temporary would dangle.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// Root of the component type chain: the null base ends every walk over base(), and the null
// factory makes Create() return null. Type checks compare addresses, so this single static
// instance is the type's identity.
ComponentType& Component::StaticType() {
    static ComponentType type("Component", nullptr, nullptr, 0);
    return type;
}

Transform* Component::transform() const { return sceneObject_ ? sceneObject_->transform() : nullptr; }

World* Component::world() const { return sceneObject_ ? sceneObject_->world() : nullptr; }

const std::string& Component::name() const { return sceneObject_ ? sceneObject_->name() : EmptyText(); }

void Component::SetName(std::string name) {
    if (sceneObject_) sceneObject_->SetName(std::move(name));
}

const std::string& Component::tag() const { return sceneObject_ ? sceneObject_->tag() : EmptyText(); }

// Without an owner the result is false even for an empty tag, although tag() returns an empty text
// then.
bool Component::CompareTag(std::string_view tag) const {
    return sceneObject_ && sceneObject_->CompareTag(tag);
}

Component* Component::GetComponent(std::string_view typeName) const {
    return sceneObject_ ? sceneObject_->GetComponent(typeName) : nullptr;
}

Component* Component::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentInChildren(typeName, includeInactive) : nullptr;
}

Component* Component::GetComponentInParent(std::string_view typeName, bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentInParent(typeName, includeInactive) : nullptr;
}

std::vector<Component*> Component::GetComponents(std::string_view typeName) const {
    return sceneObject_ ? sceneObject_->GetComponents(typeName) : std::vector<Component*>{};
}

std::vector<Component*> Component::GetComponentsInChildren(std::string_view typeName,
                                                           bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentsInChildren(typeName, includeInactive)
                        : std::vector<Component*>{};
}

void Component::SendMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) const {
    if (sceneObject_) sceneObject_->SendMessage(method, arg, requireReceiver);
}

void Component::CopyFrom(const Component& source, const CloneMap& map) {
    // Both sides must have exactly the same type, because a copier may cast them to it. A source
    // of a base or derived type is ignored without a message.
    if (&source.Type() != &Type()) return;
    // Transforms and behaviours copy through the scene's own descriptions, even in a program that
    // has not registered any subsystem yet.
    RegisterSceneClasses();
    // The nearest copier is the only one run, so it has to cover inherited fields too. If C
    // derives from B and only B has a copier, B's runs and C's own fields keep their values.
    for (const ComponentType* t = &Type(); t; t = t->base()) {
        if (auto copier = t->fieldCopier()) {
            copier(*this, source, map);
            return;
        }
    }
}

// ---- reflection

void Component::Reflect(ClassBuilder<Component>& c) {
    c.Base<Object>().Doc("Something attached to a SceneObject.");
    c.Property("gameObject", &Component::sceneObject).Doc("the owning object");
    c.Property("transform", &Component::transform);
    c.Property("tag", &Component::tag).Doc("the owning object's tag");
    c.Method("CompareTag", &Component::CompareTag).Args({"tag"});
    // The cast picks the overload that takes a type name; the bare name also covers the template
    // version and would be ambiguous.
    c.Method("GetComponent",
             static_cast<Component* (Component::*)(std::string_view) const>(&Component::GetComponent))
        .Args({"typeName"});
    // Default arguments are not part of a member pointer, so the one-argument form needs its own
    // wrapper, which leaves includeInactive at false. The unary plus turns the lambda into a plain
    // function pointer.
    c.Method(
         "GetComponentInChildren",
         +[](const Component& self, std::string_view typeName) {
             return self.GetComponentInChildren(typeName);
         })
        .Args({"typeName"});
    c.Method("GetComponentInChildren", static_cast<Component* (Component::*)(std::string_view, bool) const>(
                                           &Component::GetComponentInChildren))
        .Args({"typeName", "includeInactive"});
    c.Method(
         "GetComponentInParent",
         +[](const Component& self, std::string_view typeName) {
             return self.GetComponentInParent(typeName);
         })
        .Args({"typeName"});
    c.Method("GetComponentInParent", static_cast<Component* (Component::*)(std::string_view, bool) const>(
                                         &Component::GetComponentInParent))
        .Args({"typeName", "includeInactive"});
    c.Method("GetComponents", static_cast<std::vector<Component*> (Component::*)(std::string_view) const>(
                                  &Component::GetComponents))
        .Args({"typeName"});
    c.Method(
         "GetComponentsInChildren",
         +[](const Component& self, std::string_view typeName) {
             return self.GetComponentsInChildren(typeName);
         })
        .Args({"typeName"});
    c.Method("GetComponentsInChildren",
             static_cast<std::vector<Component*> (Component::*)(std::string_view, bool) const>(
                 &Component::GetComponentsInChildren))
        .Args({"typeName", "includeInactive"});
    // Callers through reflection can pass only the method name: the argument stays empty and
    // requireReceiver stays true.
    c.Method(
         "SendMessage", +[](const Component& self, std::string_view method) { self.SendMessage(method); })
        .Args({"methodName"});
}

}  // namespace tessary
