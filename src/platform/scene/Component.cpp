#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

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

bool Component::CompareTag(std::string_view tag) const {
    return sceneObject_ && sceneObject_->CompareTag(tag);
}

Component* Component::GetComponent(std::string_view typeName) const {
    return sceneObject_ ? sceneObject_->GetComponent(typeName) : nullptr;
}

void Component::SendMessage(std::string_view method, const MessageArg& arg, bool requireReceiver) const {
    if (sceneObject_) sceneObject_->SendMessage(method, arg, requireReceiver);
}

void Component::CopyFrom(const Component& source, const CloneMap& map) {
    if (auto copier = Type().fieldCopier(); copier && &source.Type() == &Type()) copier(*this, source, map);
}

}  // namespace tessary
