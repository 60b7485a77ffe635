#pragma once
// ExecuteEvents: delivery of one event to the handlers on an object or its nearest handling
// ancestor.
//
//   ExecuteEvents::Execute(target, data, &ExecuteEvents::pointerClickHandler);   // this object only
//   SceneObject* handledBy =
//       ExecuteEvents::ExecuteHierarchy(hit, data, &ExecuteEvents::pointerDownHandler);
//   SceneObject* dragTarget = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
//   ExecuteEvents::Execute<IPointerClickHandler>(go, data, [](IPointerClickHandler& h, BaseEventData& d)
//   {...});
//
// Receivers: the components of the target that implement T (dynamic_cast), in component order,
// that are enabled behaviours active in the hierarchy (other components: their object is active in
// the hierarchy). The receiver list is fixed before the first call; a receiver destroyed by an
// earlier one is skipped. An exception thrown by a handler is logged as an error and the others
// still run. Null targets handle nothing.
#include <type_traits>
#include <vector>

#include "platform/events/BaseEventData.h"
#include "platform/events/EventHandlers.h"
#include "platform/events/PointerEventData.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

class ExecuteEvents {
public:
    template <class T>
    using EventFunction = void (*)(T& handler, BaseEventData& eventData);

    // The standard event functions (pass their address to Execute / ExecuteHierarchy).
    static void pointerEnterHandler(IPointerEnterHandler& handler, BaseEventData& eventData);
    static void pointerExitHandler(IPointerExitHandler& handler, BaseEventData& eventData);
    static void pointerDownHandler(IPointerDownHandler& handler, BaseEventData& eventData);
    static void pointerUpHandler(IPointerUpHandler& handler, BaseEventData& eventData);
    static void pointerClickHandler(IPointerClickHandler& handler, BaseEventData& eventData);
    static void initializePotentialDrag(IInitializePotentialDragHandler& handler, BaseEventData& eventData);
    static void beginDragHandler(IBeginDragHandler& handler, BaseEventData& eventData);
    static void dragHandler(IDragHandler& handler, BaseEventData& eventData);
    static void endDragHandler(IEndDragHandler& handler, BaseEventData& eventData);
    static void dropHandler(IDropHandler& handler, BaseEventData& eventData);
    static void scrollHandler(IScrollHandler& handler, BaseEventData& eventData);
    static void updateSelectedHandler(IUpdateSelectedHandler& handler, BaseEventData& eventData);
    static void selectHandler(ISelectHandler& handler, BaseEventData& eventData);
    static void deselectHandler(IDeselectHandler& handler, BaseEventData& eventData);
    static void moveHandler(IMoveHandler& handler, BaseEventData& eventData);
    static void submitHandler(ISubmitHandler& handler, BaseEventData& eventData);
    static void cancelHandler(ICancelHandler& handler, BaseEventData& eventData);

    // Calls `functor` on every receiver of T on target; true when there was at least one.
    template <class T>
    static bool Execute(SceneObject* target, BaseEventData& eventData, EventFunction<T> functor);
    // Execute on root, then on each ancestor until one handles it; returns that object or null.
    template <class T>
    static SceneObject* ExecuteHierarchy(SceneObject* root, BaseEventData& eventData,
                                         EventFunction<T> functor);
    // Whether the object has a receiver of T now.
    template <class T>
    static bool CanHandleEvent(const SceneObject* target);
    // The nearest of root and its ancestors with a receiver of T, or null.
    template <class T>
    static SceneObject* GetEventHandler(SceneObject* root);

    // A component that receives events: implements the interface, and is an enabled behaviour
    // active in the hierarchy (or a non-behaviour component on an active object).
    static bool ShouldSendToComponent(const Component& component);

private:
    // The receiver as T* (erased), or null when the component does not implement T.
    using Probe = void* (*)(Component& component);
    using Thunk = void (*)(void* handler, BaseEventData& eventData, const void* functor);
    // Collects the receivers with probe, then calls thunk on each one that is still alive.
    static bool ExecuteErased(SceneObject* target, BaseEventData& eventData, Probe probe, Thunk thunk,
                              const void* functor);
    static bool CanHandleErased(const SceneObject* target, Probe probe);

    template <class T>
    static void* Implements(Component& component) {
        return static_cast<void*>(dynamic_cast<T*>(&component));
    }
    template <class T>
    static void Call(void* handler, BaseEventData& eventData, const void* functor) {
        (*static_cast<const EventFunction<T>*>(functor))(*static_cast<T*>(handler), eventData);
    }
};

template <class T>
bool ExecuteEvents::Execute(SceneObject* target, BaseEventData& eventData, EventFunction<T> functor) {
    static_assert(std::is_base_of_v<IEventSystemHandler, T>, "T must be an event handler interface");
    if (!functor) return false;
    return ExecuteErased(target, eventData, &Implements<T>, &Call<T>, &functor);
}

template <class T>
SceneObject* ExecuteEvents::ExecuteHierarchy(SceneObject* root, BaseEventData& eventData,
                                             EventFunction<T> functor) {
    for (SceneObject* object = root; object && !object->IsDestroyed();) {
        if (Execute<T>(object, eventData, functor)) return object;
        if (object->IsDestroyed()) break;
        Transform* parent = object->transform()->parent();
        object = parent ? parent->sceneObject() : nullptr;
    }
    return nullptr;
}

template <class T>
bool ExecuteEvents::CanHandleEvent(const SceneObject* target) {
    return CanHandleErased(target, &Implements<T>);
}

template <class T>
SceneObject* ExecuteEvents::GetEventHandler(SceneObject* root) {
    for (SceneObject* object = root; object && !object->IsDestroyed();) {
        if (CanHandleEvent<T>(object)) return object;
        Transform* parent = object->transform()->parent();
        object = parent ? parent->sceneObject() : nullptr;
    }
    return nullptr;
}

}  // namespace tessary
