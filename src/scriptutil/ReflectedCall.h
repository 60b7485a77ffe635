#pragma once
// Calls into components known only by their registered names. The script toolbox forwards to a few
// scene components that live in modules it cannot see at compile time (they build on it or beside
// it); it reaches them the way a script would, through the class registry: a method by name and
// exact argument types, a property by name and exact type. A missing member logs an error naming
// the class and the member and reports failure, so a renamed member never fails silently.
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/reflect/TypeDesc.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace tessary::reflected {

// The method `name` of the component's class (or a base) taking exactly `params`; writes the result
// into uninitialised storage `out` of type `result` (null for none). False when there is no such
// method.
bool InvokeErased(Component& component, std::string_view name, const TypeDesc* const* params, int count,
                  void* const* args, const TypeDesc* result, void* out);
// Property `name` of exactly type `type`: copy into uninitialised `out` / assign from `value`.
bool GetErased(Component& component, std::string_view name, const TypeDesc& type, void* out);
bool SetErased(Component& component, std::string_view name, const TypeDesc& type, void* value);

// The component of the registered class `typeName` on `go`, or null (null `go` too).
Component* Find(const SceneObject* go, std::string_view typeName);

template <class... A>
bool Call(Component& component, std::string_view name, A... args) {
    const TypeDesc* params[] = {&TypeOf<A>()..., nullptr};
    void* values[] = {static_cast<void*>(&args)..., nullptr};
    return InvokeErased(component, name, params, static_cast<int>(sizeof...(A)), values, nullptr, nullptr);
}

template <class R, class... A>
std::optional<R> CallFor(Component& component, std::string_view name, A... args) {
    const TypeDesc* params[] = {&TypeOf<A>()..., nullptr};
    void* values[] = {static_cast<void*>(&args)..., nullptr};
    alignas(R) unsigned char storage[sizeof(R)];
    if (!InvokeErased(component, name, params, static_cast<int>(sizeof...(A)), values, &TypeOf<R>(), storage))
        return std::nullopt;
    R* result = std::launder(reinterpret_cast<R*>(storage));
    std::optional<R> out(std::move(*result));
    result->~R();
    return out;
}

template <class V>
std::optional<V> Get(Component& component, std::string_view name) {
    alignas(V) unsigned char storage[sizeof(V)];
    if (!GetErased(component, name, TypeOf<V>(), storage)) return std::nullopt;
    V* value = std::launder(reinterpret_cast<V*>(storage));
    std::optional<V> out(std::move(*value));
    value->~V();
    return out;
}

template <class V>
bool Set(Component& component, std::string_view name, V value) {
    return SetErased(component, name, TypeOf<V>(), &value);
}

}  // namespace tessary::reflected
