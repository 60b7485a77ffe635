#pragma once
// Registers the render classes with the reflection registry: the Camera, renderer and Projector
// components (creatable by name, scriptable), the shared objects scripts hold through std::shared_ptr
// (Texture, Texture2D, RenderTexture, Sprite, Material, Mesh) and the RenderSettings statics.
// Safe to call more than once; call it at start-up before scripts run or files are loaded.
#include <type_traits>

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/ComponentType.h"
#include "platform/scene/SceneReflection.h"

namespace tessary {

void RegisterRenderClasses();

// RegisterComponent<T>() for a class whose members are listed by a registration function rather
// than a Reflect member (keeps the component headers free of reflection).
template <class T, class F>
ClassInfo* RegisterComponentWith(F&& reflect) {
    static_assert(std::is_same_v<typename T::ComponentSelf, T>, "declare the class with TESSARY_COMPONENT");
    RegisterSceneClasses();
    ComponentType& type = ComponentTypeRegistry::Instance().Register<T>();
    ClassInfo* info = ClassRegistry::Instance().Register<T>(T::StaticTypeName(), [&](ClassBuilder<T>& c) {
        c.template Base<typename T::ComponentBase>();
        reflect(c);
    });
    if (info) detail::AttachReflection(type, *info);
    return info;
}

}  // namespace tessary
