#pragma once
// Allocation-free walks over the components of an object that implement an interface (UI-internal).
//
// The layout and raycast passes ask every component of every object in a subtree for interfaces
// many times per frame; a dynamic_cast per question dominated their cost. As<I> asks dynamic_cast
// once per concrete class and remembers where the interface lies in objects of that class (a base
// subobject has the same offset in every complete object of one type). Main thread only.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace tessary::ui_detail {

template <class I>
I* As(Component* c) {
    // A direct-mapped cache per interface: a slot holds one class, a miss asks dynamic_cast again.
    struct Slot {
        const std::type_info* type = nullptr;
        bool implements = false;
        std::ptrdiff_t offset = 0;
    };
    static Slot slots[256];
    const std::type_info* type = &typeid(*c);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 255u];
    if (slot.type != type) {
        I* found = dynamic_cast<I*>(c);
        slot.type = type;
        slot.implements = found != nullptr;
        slot.offset = found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(c) : 0;
    }
    return slot.implements ? reinterpret_cast<I*>(reinterpret_cast<char*>(c) + slot.offset) : nullptr;
}

template <class I>
const I* As(const Component* c) {
    return As<I>(const_cast<Component*>(c));
}

// A component that takes part: not destroyed, and enabled and active when it is a behaviour.
inline bool IsLive(const Component& c) {
    if (c.IsDestroyed()) return false;
    return !c.IsBehaviour() || static_cast<const Behaviour&>(c).isActiveAndEnabled();
}

// Calls fn(I&, Component&) for every live component of `object` implementing I, in order; stops
// early when fn returns false.
template <class I, class Fn>
void ForEachLive(const SceneObject* object, Fn&& fn) {
    if (!object) return;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAtIndex(i);
        I* found = As<I>(c);
        if (!found || !IsLive(*c)) continue;
        if (!fn(*found, *c)) return;
    }
}

template <class I>
bool HasLive(const SceneObject* object) {
    bool found = false;
    ForEachLive<I>(object, [&](I&, Component&) {
        found = true;
        return false;
    });
    return found;
}

// Any component implementing I, live or not (destroyed ones excluded).
template <class I>
bool HasAny(const SceneObject* object) {
    if (!object) return false;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAtIndex(i);
        if (!c->IsDestroyed() && As<I>(c)) return true;
    }
    return false;
}

}  // namespace tessary::ui_detail
