#pragma once
// The scene's classes in the reflection registry, and the one call that registers a component class
// for everything that reads class descriptions.
//
//   class Spinner : public Behaviour {
//       TESSARY_COMPONENT(Spinner, Behaviour)
//   public:
//       float speed = 90;
//       Handle<Transform> target;
//       static void Reflect(ClassBuilder<Spinner>& c) {      // in Spinner.cpp
//           c.Field("speed", &Spinner::speed);
//           c.Field("target", &Spinner::target);
//           c.Method("Spin", &Spinner::Spin);
//       }
//   };
//   RegisterComponent<Spinner>();   // from the subsystem's explicit registration function
//
// After that one call the class is:
//   - creatable by name (ComponentTypeRegistry: AddComponent("Spinner"), GetComponent("Spinner"));
//   - described under the same name (ClassRegistry: scripts see `native.Spinner`, scene files read
//     and write its saved fields);
//   - copied by Instantiate through what its block marks kUsageClone (fields by value, properties
//     through their setters, bases first, in registration order), with handles into the copied tree
//     re-pointed to the copies (the generic field copier installed on its ComponentType).
// The reflected base is set from TESSARY_COMPONENT's base, so the Reflect block lists only the
// class's own members; the Reflect member is optional (a class with nothing to show needs none).
// Register base classes before derived ones (their members are collected through the chain).
//
// Engine objects (SceneObject and every component) form one handle family rooted at Object: they
// cross into scripts as (class, index, generation), resolve to null once destroyed, and are seen as
// their most derived registered class.
#include <type_traits>

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/ComponentType.h"
#include "platform/scene/Object.h"

namespace tessary {

// Object, SceneObject, Component, Behaviour, Transform, the Space enumeration and the math value
// types. Safe to call more than once.
void RegisterSceneClasses();

// The most derived registered class of a live object: its component type's (or the nearest base
// type's) description, ClassRegistry::Of<SceneObject>() for objects. Null before registration.
const ClassInfo* ReflectedClassOf(const Object& object);
// `object` seen as an instance of `cls` (which it must be, or derive from): the pointer reflection's
// member thunks expect. Null when cls is not in the object's registered base chain.
void* ReflectedInstance(const ClassInfo& cls, Object& object);

namespace detail {
// Links a ComponentType with its description and, when the class has cloned fields, installs the
// reflection field copier used by Instantiate.
void AttachReflection(ComponentType& type, const ClassInfo& info);
}  // namespace detail

template <class T>
ClassInfo* RegisterComponent() {
    static_assert(std::is_same_v<typename T::ComponentSelf, T>, "declare the class with TESSARY_COMPONENT");
    RegisterSceneClasses();
    ComponentType& type = ComponentTypeRegistry::Instance().Register<T>();
    ClassInfo* info = ClassRegistry::Instance().Register<T>(T::StaticTypeName(), [](ClassBuilder<T>& c) {
        c.template Base<typename T::ComponentBase>();
        if constexpr (requires { T::Reflect(c); }) T::Reflect(c);
    });
    if (info) detail::AttachReflection(type, *info);
    return info;
}

}  // namespace tessary
