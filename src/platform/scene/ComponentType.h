#pragma once
// ComponentType: the runtime description of one component class, and the registry of them by name.
//
// Every component class declares itself with TESSARY_COMPONENT(Class, Base) at the top of its body:
//
//   class Spinner : public Behaviour {
//       TESSARY_COMPONENT(Spinner, Behaviour)
//   public:
//       float speed = 90;
//   protected:
//       void Update() override;
//   };
//
// The macro gives the class a lazily built static ComponentType (name, base type, factory, and the
// mask of lifecycle callbacks it overrides) plus the virtual Type()/TypeName(). The type is created on
// first use, never by a static constructor; to be found BY NAME (AddComponent("Spinner"),
// GetComponent("Spinner"), scene files, scripts) it must also be registered, from an explicit
// registration function called at start-up:
//
//   void RegisterGameTypes() {
//       auto& spinner = ComponentTypeRegistry::Instance().Register<Spinner>();
//       RegisterMessage(spinner, "Spin", &Spinner::Spin);   // for SendMessage("Spin")
//   }
//
// The override mask is how the world keeps only behaviours that really have an Update (LateUpdate,
// FixedUpdate) in its per-frame lists. It is computed from the member-pointer types, so lifecycle
// overrides must be public or protected (not private) for the macro to see them.
//
// Reflection plugs in through SetFieldCopier (the generic field copy behind Component::CopyFrom,
// which Instantiate calls on every copied component) and SetReflection (the class's ClassInfo, opaque
// here).
// RegisterComponent<T>() in SceneReflection.h does this registration and the reflection one together.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/scene/Handle.h"

namespace tessary {

class Component;
class Behaviour;
class CloneMap;

// The argument of SendMessage: nothing, a scalar, a text or an object.
using MessageArg = std::variant<std::monostate, bool, long long, double, std::string, Handle<Object>>;
using MessageFn = std::function<void(Component& receiver, const MessageArg& arg)>;

// Which lifecycle callbacks a class overrides (besides Awake/OnEnable/OnDisable/OnDestroy, which are
// always dispatched).
enum LifecycleFlags : std::uint32_t {
    kHasStart = 1u << 0,
    kHasUpdate = 1u << 1,
    kHasLateUpdate = 1u << 2,
    kHasFixedUpdate = 1u << 3,
    kHasOnTriggerEnter = 1u << 4,
    kHasOnTriggerExit = 1u << 5,
    kHasOnPreRender = 1u << 6,
    kHasOnPostRender = 1u << 7,
};

class ComponentType {
public:
    using Factory = Component* (*)();
    using FieldCopier = void (*)(Component& target, const Component& source, const CloneMap& map);

    ComponentType(std::string_view name, const ComponentType* base, Factory factory, std::uint32_t flags);
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    std::string_view name() const { return name_; }
    const ComponentType* base() const { return base_; }
    // True when this type is `other` or derives from it.
    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t; t = t->base_) {
            if (t == &other) return true;
        }
        return false;
    }
    std::uint32_t flags() const { return flags_; }
    bool Has(LifecycleFlags flag) const { return (flags_ & flag) != 0; }
    bool IsBehaviour() const;
    bool IsTransform() const;
    // Abstract or not default-constructible classes cannot be created by type.
    bool CanCreate() const { return factory_ != nullptr; }
    std::unique_ptr<Component> Create() const;

    // Messages for SendMessage, looked up through the base types too.
    void AddMessage(std::string name, MessageFn fn);
    const MessageFn* FindMessage(std::string_view name) const;

    void SetFieldCopier(FieldCopier copier) { fieldCopier_ = copier; }
    FieldCopier fieldCopier() const { return fieldCopier_; }
    void SetReflection(const void* description) { reflection_ = description; }
    const void* reflection() const { return reflection_; }

private:
    std::string_view name_;
    const ComponentType* base_;
    Factory factory_;
    std::uint32_t flags_;
    FieldCopier fieldCopier_ = nullptr;
    const void* reflection_ = nullptr;
    std::map<std::string, MessageFn, std::less<>> messages_;
};

// Component types by name (process-wide, like project settings).
class ComponentTypeRegistry {
public:
    static ComponentTypeRegistry& Instance();

    // Registering the same type again is harmless; another type under a taken name logs an error and
    // leaves the first one registered.
    void Register(ComponentType& type);
    template <class T>
    ComponentType& Register() {
        ComponentType& type = T::StaticType();
        Register(type);
        return type;
    }
    ComponentType* Find(std::string_view name) const;
    std::vector<ComponentType*> Types() const;

private:
    ComponentTypeRegistry();
    std::map<std::string, ComponentType*, std::less<>> types_;
};

// SendMessage receivers: `void T::Method()` or `void T::Method(const MessageArg&)`.
template <class T>
void RegisterMessage(ComponentType& type, std::string name, void (T::*method)()) {
    type.AddMessage(std::move(name),
                    [method](Component& c, const MessageArg&) { (static_cast<T&>(c).*method)(); });
}
template <class T>
void RegisterMessage(ComponentType& type, std::string name, void (T::*method)(const MessageArg&)) {
    type.AddMessage(std::move(name),
                    [method](Component& c, const MessageArg& arg) { (static_cast<T&>(c).*method)(arg); });
}

namespace detail {

// Computes the factory and override mask of T. Declared a friend by TESSARY_COMPONENT so it can name
// protected overrides.
template <class T>
struct ComponentTraits {
    static ComponentType::Factory MakeFactory() {
        if constexpr (!std::is_abstract_v<T> && requires { new T(); }) {
            return []() -> Component* { return new T(); };
        } else {
            return nullptr;
        }
    }

    static std::uint32_t Flags() {
        std::uint32_t flags = 0;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            using Void = void (Behaviour::*)();
            using WithOther = void (Behaviour::*)(Component&);
            if (!std::is_same_v<decltype(&T::Start), Void>) flags |= kHasStart;
            if (!std::is_same_v<decltype(&T::Update), Void>) flags |= kHasUpdate;
            if (!std::is_same_v<decltype(&T::LateUpdate), Void>) flags |= kHasLateUpdate;
            if (!std::is_same_v<decltype(&T::FixedUpdate), Void>) flags |= kHasFixedUpdate;
            if (!std::is_same_v<decltype(&T::OnTriggerEnter), WithOther>) flags |= kHasOnTriggerEnter;
            if (!std::is_same_v<decltype(&T::OnTriggerExit), WithOther>) flags |= kHasOnTriggerExit;
            if (!std::is_same_v<decltype(&T::OnPreRender), Void>) flags |= kHasOnPreRender;
            if (!std::is_same_v<decltype(&T::OnPostRender), Void>) flags |= kHasOnPostRender;
        }
        return flags;
    }
};

}  // namespace detail
}  // namespace tessary

// Declares a component class (see the top of this file). Leaves the class body in `private:`.
#define TESSARY_COMPONENT(Class, Base)                                                                 \
public:                                                                                                \
    using ComponentSelf = Class;                                                                       \
    using ComponentBase = Base;                                                                        \
    static constexpr std::string_view StaticTypeName() { return #Class; }                              \
    static ::tessary::ComponentType& StaticType() {                                                    \
        static ::tessary::ComponentType type(#Class, &Base::StaticType(),                              \
                                             ::tessary::detail::ComponentTraits<Class>::MakeFactory(), \
                                             ::tessary::detail::ComponentTraits<Class>::Flags());      \
        return type;                                                                                   \
    }                                                                                                  \
    const ::tessary::ComponentType& Type() const override { return StaticType(); }                     \
    std::string_view TypeName() const override { return #Class; }                                      \
    template <class>                                                                                   \
    friend struct ::tessary::detail::ComponentTraits;                                                  \
                                                                                                       \
private:
