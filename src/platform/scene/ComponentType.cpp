/*
 * Implements type descriptions and the name table that finds them. Type questions and message
 * lookups climb the chain of base pointers, while the registry holds plain pointers to types it
 * does not own, so a registered type must outlive it.
 */
#include "platform/scene/ComponentType.h"

#include "platform/log/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace tessary {

// The name is kept as a view, so its text must outlive the type; string literals do.
ComponentType::ComponentType(std::string_view name, const ComponentType* base, Factory factory,
                             std::uint32_t flags)
    : name_(name), base_(base), factory_(factory), flags_(flags) {}

bool ComponentType::IsBehaviour() const { return IsA(Behaviour::StaticType()); }

bool ComponentType::IsTransform() const { return IsA(Transform::StaticType()); }

std::unique_ptr<Component> ComponentType::Create() const {
    return factory_ ? std::unique_ptr<Component>(factory_()) : nullptr;
}

void ComponentType::AddMessage(std::string name, MessageFn fn) { messages_[std::move(name)] = std::move(fn); }

// The most derived entry wins, so a class can replace a message of its base by registering the
// same name.
const MessageFn* ComponentType::FindMessage(std::string_view name) const {
    for (const ComponentType* t = this; t; t = t->base_) {
        auto it = t->messages_.find(name);
        if (it != t->messages_.end()) return &it->second;
    }
    return nullptr;
}

// Registers through the member function, not Instance(), whose static is still being built here.
ComponentTypeRegistry::ComponentTypeRegistry() {
    Register(Component::StaticType());
    Register(Behaviour::StaticType());
    Register(Transform::StaticType());
}

ComponentTypeRegistry& ComponentTypeRegistry::Instance() {
    static ComponentTypeRegistry registry;
    return registry;
}

void ComponentTypeRegistry::Register(ComponentType& type) {
    auto [it, inserted] = types_.emplace(std::string(type.name()), &type);
    if (!inserted && it->second != &type) {
        Log::Error(Format("ComponentTypeRegistry: another type is already registered as '{0}'", type.name()));
    }
}

ComponentType* ComponentTypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// The list comes out sorted by name, since the map is ordered.
std::vector<ComponentType*> ComponentTypeRegistry::Types() const {
    std::vector<ComponentType*> out;
    out.reserve(types_.size());
    for (const auto& [name, type] : types_) out.push_back(type);
    return out;
}

}  // namespace tessary
