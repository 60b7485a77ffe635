#include "platform/scene/SceneObject.h"

#include "platform/log/Log.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/TagLayerRegistry.h"
#include "platform/scene/World.h"

namespace tessary {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), tag_(TagRegistry::kUntagged) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string_view tag) {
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
    world_->RefreshActive(*this);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
    return world_->AddComponentTo(*this, type);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    if (!type) {
        Log::Error(Format("AddComponent: unknown component type '{0}'", typeName));
        return nullptr;
    }
    return AddComponent(*type);
}

Component* SceneObject::GetComponent(const ComponentType& type) const {
    for (const auto& c : components_) {
        if (!c->IsDestroyed() && c->Type().IsA(type)) return c.get();
    }
    return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const ComponentType* type = ComponentTypeRegistry::Instance().Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

int SceneObject::DeliverMessage(std::string_view method, const MessageArg& arg) {
    if (!activeInHierarchy_ || IsDestroyed()) return 0;
    World::DispatchGuard guard(*world_);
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
        if (Component* c = receivers[i].TryGet()) detail::CallGuarded([&] { (*calls[i])(*c, arg); });
    }
    return static_cast<int>(receivers.size());
}

void SceneObject::SendMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    if (DeliverMessage(method, arg) == 0 && requireReceiver) {
        Log::Error(Format("SendMessage {0} has no receiver!", method));
    }
}

namespace {

void CollectActive(const SceneObject& object, std::vector<Handle<SceneObject>>& out) {
    if (!object.activeInHierarchy()) return;
    out.push_back(object.GetHandle());
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) CollectActive(*t->GetChild(i)->sceneObject(), out);
}

}  // namespace

void SceneObject::BroadcastMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    std::vector<Handle<SceneObject>> targets;
    CollectActive(*this, targets);
    int received = 0;
    for (const auto& target : targets) {
        if (SceneObject* o = target.TryGet()) received += o->DeliverMessage(method, arg);
    }
    if (received == 0 && requireReceiver) Log::Error(Format("BroadcastMessage {0} has no receiver!", method));
}

void SceneObject::SendMessageUpwards(std::string_view method, const MessageArg& arg, bool requireReceiver) {
    std::vector<Handle<SceneObject>> targets;
    for (const Transform* t = transform_; t; t = t->parent())
        targets.push_back(t->sceneObject()->GetHandle());
    int received = 0;
    for (const auto& target : targets) {
        if (SceneObject* o = target.TryGet()) received += o->DeliverMessage(method, arg);
    }
    if (received == 0 && requireReceiver)
        Log::Error(Format("SendMessageUpwards {0} has no receiver!", method));
}

}  // namespace tessary
