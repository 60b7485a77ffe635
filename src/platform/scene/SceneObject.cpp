/*
 * Implements a scene node's tag, layer and active flag, its component lookups, message delivery
 * and the script bindings. Lookups by name resolve the type in ComponentTypeRegistry, then match
 * as the lookups by type do, passing over destroyed components. The message senders all end in
 * DeliverMessage; those that reach several objects first fix their targets as handles. Creating
 * objects, adding components and refreshing the active state are handed to a World, which the
 * static script functions take from a parent or from World::Current.
 */
#include "platform/scene/SceneObject.h"

#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/World.h"

namespace tessary {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), tag_(TagRegistry::kUntagged) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string_view tag) {
    // An undefined tag is logged and the old tag stays in place.
    if (!TagRegistry::IsDefined(tag)) {
        Log::Error(Format("Tag: {0} is not defined.", tag));
        return;
    }
    tag_ = std::string(tag);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= LayerRegistry::kLayerCount) {
        Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || IsDestroyed()) return;
    activeSelf_ = active;
    // RefreshActive receives only the object, so the new flag has to be stored before this call.
    world_->RefreshActive(*this);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
    return world_->AddComponentTo(*this, type);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    // An unknown name is a logged error here, while the lookups by name quietly return null or an
    // empty list.
    if (!type) {
        Log::Error(Format("AddComponent: unknown component type '{0}'", typeName));
        return nullptr;
    }
    return AddComponent(*type);
}

Component* SceneObject::GetComponent(const ComponentType& type) const {
    for (const auto& c : components_) {
        // A destroyed component can still sit in the list, so it is tested before it can match.
        // IsA also accepts subclasses: asking for a base type returns the first component in list
        // order that derives from it.
        if (!c->IsDestroyed() && c->Type().IsA(type)) return c.get();
    }
    return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

Component* SceneObject::GetComponentInChildren(const ComponentType& type, bool includeInactive) const {
    // Without includeInactive, an inactive object ends the search for its whole branch, its own
    // components included.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* own = GetComponent(type)) return own;
    // Depth first: a match deep under the first child wins over one directly on the second child.
    for (const Transform* child : transform_->children_) {
        if (Component* found = child->sceneObject()->GetComponentInChildren(type, includeInactive))
            return found;
    }
    return nullptr;
}

Component* SceneObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    return type ? GetComponentInChildren(*type, includeInactive) : nullptr;
}

Component* SceneObject::GetComponentInParent(const ComponentType& type, bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        // An inactive object is skipped but the climb goes on, unlike the search in children,
        // which gives up the branch. The walk starts at this object, so its own components are
        // tried before any ancestor's.
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (Component* found = o->GetComponent(type)) return found;
    }
    return nullptr;
}

Component* SceneObject::GetComponentInParent(std::string_view typeName, bool includeInactive) const {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    return type ? GetComponentInParent(*type, includeInactive) : nullptr;
}

std::vector<Component*> SceneObject::GetComponents(std::string_view typeName) const {
    std::vector<Component*> out;
    if (const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName)) {
        for (const auto& c : components_) {
            if (!c->IsDestroyed() && c->Type().IsA(*type)) out.push_back(c.get());
        }
    }
    return out;
}

// Appends to the caller's vector, so the whole recursion fills one list: an object's own matches
// first, then each child's branch in order. Entries already in the vector are kept.
void SceneObject::CollectComponentsInChildren(const ComponentType& type, bool includeInactive,
                                              std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (!c->IsDestroyed() && c->Type().IsA(type)) out.push_back(c.get());
    }
    for (const Transform* child : transform_->children_)
        child->sceneObject()->CollectComponentsInChildren(type, includeInactive, out);
}

std::vector<Component*> SceneObject::GetComponentsInChildren(std::string_view typeName,
                                                             bool includeInactive) const {
    std::vector<Component*> out;
    if (const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName))
        CollectComponentsInChildren(*type, includeInactive, out);
    return out;
}

// Calls the named message on each component whose type handles it and returns how many were found.
// It works in two passes: the first only collects, the second calls. An inactive or destroyed
// object receives nothing and returns 0, which the senders treat as having no receiver.
int SceneObject::DeliverMessage(std::string_view method, const MessageArg& arg) {
    if (!activeInHierarchy_ || IsDestroyed()) return 0;
    World::DispatchGuard guard(*world_);
    // Receivers may add or remove components, which could invalidate a loop over components_, so
    // the calls run from this separate list. The two vectors run in parallel: calls[i] belongs to
    // receivers[i].
    std::vector<Handle<Component>> receivers;
    std::vector<const MessageFn*> calls;
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (const MessageFn* fn = c->Type().FindMessage(method)) {
            receivers.emplace_back(c.get());
            calls.push_back(fn);
        }
    }
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        // The handle is resolved again just before the call, so a component destroyed by an
        // earlier receiver is skipped.
        if (Component* c = receivers[i].TryGet()) detail::CallGuarded([&] { (*calls[i])(*c, arg); });
    }
    // Counts the receivers found, not the calls made: if the first of three destroys the second at
    // once, two calls run and the result is still 3.
    return static_cast<int>(receivers.size());
}

void SceneObject::SendMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    // An inactive object also gives 0, so this error can appear even though a component does
    // handle the message.
    if (DeliverMessage(method, arg) == 0 && requireReceiver) {
        Log::Error(Format("SendMessage {0} has no receiver!", method));
    }
}

namespace {

// Lists the object and its active descendants, parents before children. An inactive object cuts
// off everything below it.
void CollectActive(const SceneObject& object, std::vector<Handle<SceneObject>>& out) {
    if (!object.activeInHierarchy()) return;
    out.push_back(object.GetHandle());
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) CollectActive(*t->GetChild(i)->sceneObject(), out);
}

}  // namespace

void SceneObject::BroadcastMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    std::vector<Handle<SceneObject>> targets;
    // The targets are fixed before the first call, so objects that receivers add or move during
    // the broadcast don't change the list.
    CollectActive(*this, targets);
    int received = 0;
    for (const auto& target : targets) {
        // DeliverMessage checks the active state again, so a target switched off by an earlier
        // receiver gets nothing and adds 0.
        if (SceneObject* o = target.TryGet()) received += o->DeliverMessage(method, arg);
    }
    if (received == 0 && requireReceiver) Log::Error(Format("BroadcastMessage {0} has no receiver!", method));
}

void SceneObject::SendMessageUpwards(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    std::vector<Handle<SceneObject>> targets;
    // The path from this object to the root is recorded first, so a receiver that reparents an
    // object doesn't redirect the message. Inactive ancestors are listed too; DeliverMessage
    // returns 0 for them and the message still reaches those above.
    for (const Transform* t = transform_; t; t = t->parent())
        targets.push_back(t->sceneObject()->GetHandle());
    int received = 0;
    for (const auto& target : targets) {
        if (SceneObject* o = target.TryGet()) received += o->DeliverMessage(method, arg);
    }
    if (received == 0 && requireReceiver)
        Log::Error(Format("SendMessageUpwards {0} has no receiver!", method));
}

// ---- reflection

namespace {

// Logs and returns null when there is no current world; the callers turn that into null or an
// empty list. The argument only names the script function in the log.
World* CurrentWorld(const char* what) {
    World* world = World::Current();
    if (!world) Log::ErrorF("SceneObject.{0}: there is no current world", what);
    return world;
}

SceneObject* CreateInCurrentWorld(std::string_view name) {
    World* world = CurrentWorld("Create");
    return world ? world->CreateObject(std::string(name)) : nullptr;
}

// With a Transform subclass ("RectTransform" for UI), under `parent` (nil: a root). An unknown or
// non-transform type is an error raised to the script.
SceneObject* CreateWithTransform(std::string_view name, std::string_view transformType, Transform* parent) {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(transformType);
    // The type is checked before any world is looked up, so a wrong type name throws even when
    // there is no world to create in.
    if (!type || !type->IsTransform() || !type->CanCreate())
        throw std::invalid_argument(
            Format("SceneObject.Create: '{0}' is not a transform type", transformType));
    // A parent decides the world, since the new object has to live in the same one; the current
    // world matters only for roots.
    World* world = parent ? parent->sceneObject()->world() : CurrentWorld("Create");
    return world ? world->CreateObject(std::string(name), *type, parent) : nullptr;
}

SceneObject* InstantiateObject(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    // As in CreateWithTransform, the copy goes into the parent's world, which need not be the
    // current one.
    World* world = parent ? parent->sceneObject()->world() : CurrentWorld("Instantiate");
    return world ? world->Instantiate(original, parent, worldPositionStays) : nullptr;
}

SceneObject* FindInCurrentWorld(std::string_view nameOrPath) {
    World* world = CurrentWorld("Find");
    return world ? world->Find(nameOrPath) : nullptr;
}

SceneObject* FindWithTagInCurrentWorld(std::string_view tag) {
    World* world = CurrentWorld("FindWithTag");
    return world ? world->FindWithTag(tag) : nullptr;
}

std::vector<SceneObject*> FindAllWithTagInCurrentWorld(std::string_view tag) {
    World* world = CurrentWorld("FindGameObjectsWithTag");
    return world ? world->FindGameObjectsWithTag(tag) : std::vector<SceneObject*>{};
}

}  // namespace

void SceneObject::Reflect(ClassBuilder<SceneObject>& c) {
    c.Base<Object>().Doc("A node of the scene: name, tag, layer, active flag, one Transform, components.");
    c.Property("tag", &SceneObject::tag, &SceneObject::SetTag).Doc("a tag defined in the project");
    c.Property("layer", &SceneObject::layer, &SceneObject::SetLayer).Doc("0..31");
    c.Property("activeSelf", &SceneObject::activeSelf);
    c.Property("activeInHierarchy", &SceneObject::activeInHierarchy);
    c.Property("transform", &SceneObject::transform);
    c.Method("SetActive", &SceneObject::SetActive).Args({"active"});
    c.Method("CompareTag", &SceneObject::CompareTag).Args({"tag"});
    // The cast picks the overload that takes a type name; GetComponent also has one taking a
    // ComponentType, so its bare address would be ambiguous.
    c.Method("GetComponent",
             static_cast<Component* (SceneObject::*)(std::string_view) const>(&SceneObject::GetComponent))
        .Args({"typeName"})
        .Doc("the first component of the type (or a subclass), or nil");
    c.Method("AddComponent",
             static_cast<Component* (SceneObject::*)(std::string_view)>(&SceneObject::AddComponent))
        .Args({"typeName"});
    // Default arguments are not part of a function pointer's type, so the short form is a lambda
    // that lets the C++ default for includeInactive apply. The full form below is bound directly.
    c.Method(
         "GetComponentInChildren",
         +[](const SceneObject& o, std::string_view typeName) { return o.GetComponentInChildren(typeName); })
        .Args({"typeName"});
    c.Method("GetComponentInChildren", static_cast<Component* (SceneObject::*)(std::string_view, bool) const>(
                                           &SceneObject::GetComponentInChildren))
        .Args({"typeName", "includeInactive"});
    c.Method(
         "GetComponentInParent",
         +[](const SceneObject& o, std::string_view typeName) { return o.GetComponentInParent(typeName); })
        .Args({"typeName"});
    c.Method("GetComponentInParent", static_cast<Component* (SceneObject::*)(std::string_view, bool) const>(
                                         &SceneObject::GetComponentInParent))
        .Args({"typeName", "includeInactive"});
    c.Method("GetComponents", static_cast<std::vector<Component*> (SceneObject::*)(std::string_view) const>(
                                  &SceneObject::GetComponents))
        .Args({"typeName"});
    c.Method(
         "GetComponentsInChildren",
         +[](const SceneObject& o, std::string_view typeName) { return o.GetComponentsInChildren(typeName); })
        .Args({"typeName"});
    c.Method("GetComponentsInChildren",
             static_cast<std::vector<Component*> (SceneObject::*)(std::string_view, bool) const>(
                 &SceneObject::GetComponentsInChildren))
        .Args({"typeName", "includeInactive"});
    // Scripts pass only the method name; the message argument and requireReceiver take their C++
    // defaults.
    c.Method(
         "SendMessage", +[](SceneObject& o, std::string_view method) { o.SendMessage(method); })
        .Args({"methodName"});
    c.Method(
         "BroadcastMessage", +[](SceneObject& o, std::string_view method) { o.BroadcastMessage(method); })
        .Args({"methodName"});
    c.StaticMethod("Create", &CreateInCurrentWorld)
        .Args({"name"})
        .Doc("a new root object in the current world");
    c.StaticMethod(
         "Create",
         +[](std::string_view name, std::string_view transformType) {
             // No parent means a root, so this form needs a current world.
             return CreateWithTransform(name, transformType, nullptr);
         })
        .Args({"name", "transformType"})
        .Doc("a new root object whose transform is of the type");
    c.StaticMethod("Create", &CreateWithTransform)
        .Args({"name", "transformType", "parent"})
        .Doc(
            "a new object whose transform is of the type (\"RectTransform\" for UI), under parent (nil: a "
            "root)");
    // The two-argument form fixes worldPositionStays to false; a script that wants the world
    // placement kept has to use the three-argument form.
    c.StaticMethod(
         "Instantiate", +[](const SceneObject& original,
                            Transform* parent) { return InstantiateObject(original, parent, false); })
        .Args({"original", "parent"})
        .Doc("a deep copy under parent (nil: a root), keeping the original's local placement");
    c.StaticMethod("Instantiate", &InstantiateObject)
        .Args({"original", "parent", "worldPositionStays"})
        .Doc("a deep copy under parent; worldPositionStays keeps the original's world placement");
    c.StaticMethod("Find", &FindInCurrentWorld).Args({"nameOrPath"}).Doc("an active object by name or path");
    c.StaticMethod("FindWithTag", &FindWithTagInCurrentWorld).Args({"tag"});
    c.StaticMethod("FindGameObjectsWithTag", &FindAllWithTagInCurrentWorld).Args({"tag"});
}

}  // namespace tessary
