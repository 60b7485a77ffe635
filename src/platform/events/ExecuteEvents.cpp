/*
 * Delivers one event to the components of a single object that implement its handler interface.
 * The templates in the header erase the interface type into a probe, which finds the handler
 * inside a component, and a thunk, which calls it. ExecuteErased collects the receivers with the
 * probe and then calls them through the thunk, while the small event functions convert the record
 * to the type their handler expects. The receiver lists and the depth counter are shared by every
 * delivery, so deliveries have to stay on one thread.
 */
#include "platform/events/ExecuteEvents.h"

#include <deque>
#include <stdexcept>

#include "platform/scene/Behaviour.h"
#include "platform/scene/CallbackGuard.h"

namespace tessary {
namespace {

// The handler is the erased interface pointer that the probe returned; it points into the
// component and is valid only while the handle is not null.
struct Receiver {
    Handle<Component> component;
    void* handler;
};

// One receiver list per nesting level (handlers may execute events themselves); a deque keeps the
// outer lists in place while inner levels are added, and the lists keep their capacity.
std::deque<std::vector<Receiver>>& Scratch() {
    static std::deque<std::vector<Receiver>> lists;
    return lists;
}
// Number of deliveries now calling handlers, which is also the index of the list the next delivery
// may use.
std::size_t gDepth = 0;

// Lowers the depth on every way out of a delivery, an exception included.
struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

// Declared without a body: only the record types specialised below can be requested.
template <class E>
E& As(BaseEventData& data);

// Handing a record of the wrong kind to an event throws (the delivery logs it as an error).
template <>
PointerEventData& As<PointerEventData>(BaseEventData& data) {
    auto* typed = dynamic_cast<PointerEventData*>(&data);
    if (!typed)
        throw std::invalid_argument("Invalid type: BaseEventData passed to event expecting PointerEventData");
    return *typed;
}
template <>
AxisEventData& As<AxisEventData>(BaseEventData& data) {
    auto* typed = dynamic_cast<AxisEventData*>(&data);
    if (!typed)
        throw std::invalid_argument("Invalid type: BaseEventData passed to event expecting AxisEventData");
    return *typed;
}

}  // namespace

bool ExecuteEvents::ShouldSendToComponent(const Component& component) {
    if (component.IsDestroyed()) return false;
    if (component.IsBehaviour()) return static_cast<const Behaviour&>(component).isActiveAndEnabled();
    const SceneObject* owner = component.sceneObject();
    return owner && owner->activeInHierarchy();
}

bool ExecuteEvents::ExecuteErased(SceneObject* target, BaseEventData& eventData, Probe probe, Thunk thunk,
                                  const void* functor) {
    if (!target || target->IsDestroyed()) return false;
    auto& lists = Scratch();
    // The depth grows by one per nested delivery, so one new list is enough to make the index
    // valid.
    if (lists.size() <= gDepth) lists.emplace_back();
    std::vector<Receiver>& receivers = lists[gDepth];
    receivers.clear();
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        Component* c = target->GetComponentAtIndex(i);
        if (!c || c->IsDestroyed()) continue;
        void* handler = probe(*c);
        if (handler && ShouldSendToComponent(*c)) receivers.push_back({Handle<Component>(c), handler});
    }
    // Nobody to call: the caller sees false, which lets ExecuteHierarchy go on to the parent.
    if (receivers.empty()) return false;
    // Raised only now, after the list is filled. An outer delivery at depth 0 fills list 0; a
    // handler that executes another event then finds depth 1 and fills list 1, leaving the list
    // being walked here untouched.
    DepthGuard depth;
    for (const Receiver& r : receivers) {
        // Only destruction is checked again; a receiver that an earlier one disabled is still
        // called.
        if (r.component.IsNull()) continue;
        detail::CallGuarded([&] { thunk(r.handler, eventData, functor); });
    }
    // True means that receivers were found, even if one of them threw or was destroyed before its
    // turn.
    return true;
}

// Applies the same tests as ExecuteErased but stops at the first match and calls nothing.
bool ExecuteEvents::CanHandleErased(const SceneObject* target, Probe probe) {
    if (!target || target->IsDestroyed()) return false;
    for (std::size_t i = 0; i < target->componentCount(); ++i) {
        Component* c = target->GetComponentAtIndex(i);
        if (c && !c->IsDestroyed() && probe(*c) && ShouldSendToComponent(*c)) return true;
    }
    return false;
}

void ExecuteEvents::pointerEnterHandler(IPointerEnterHandler& h, BaseEventData& d) {
    h.OnPointerEnter(As<PointerEventData>(d));
}
void ExecuteEvents::pointerExitHandler(IPointerExitHandler& h, BaseEventData& d) {
    h.OnPointerExit(As<PointerEventData>(d));
}
void ExecuteEvents::pointerDownHandler(IPointerDownHandler& h, BaseEventData& d) {
    h.OnPointerDown(As<PointerEventData>(d));
}
void ExecuteEvents::pointerUpHandler(IPointerUpHandler& h, BaseEventData& d) {
    h.OnPointerUp(As<PointerEventData>(d));
}
void ExecuteEvents::pointerClickHandler(IPointerClickHandler& h, BaseEventData& d) {
    h.OnPointerClick(As<PointerEventData>(d));
}
void ExecuteEvents::initializePotentialDrag(IInitializePotentialDragHandler& h, BaseEventData& d) {
    h.OnInitializePotentialDrag(As<PointerEventData>(d));
}
void ExecuteEvents::beginDragHandler(IBeginDragHandler& h, BaseEventData& d) {
    h.OnBeginDrag(As<PointerEventData>(d));
}
void ExecuteEvents::dragHandler(IDragHandler& h, BaseEventData& d) { h.OnDrag(As<PointerEventData>(d)); }
void ExecuteEvents::endDragHandler(IEndDragHandler& h, BaseEventData& d) {
    h.OnEndDrag(As<PointerEventData>(d));
}
void ExecuteEvents::dropHandler(IDropHandler& h, BaseEventData& d) { h.OnDrop(As<PointerEventData>(d)); }
void ExecuteEvents::scrollHandler(IScrollHandler& h, BaseEventData& d) {
    h.OnScroll(As<PointerEventData>(d));
}
// Selection, submit and cancel handlers take the base record, so any event data will do and no
// conversion is made.
void ExecuteEvents::updateSelectedHandler(IUpdateSelectedHandler& h, BaseEventData& d) {
    h.OnUpdateSelected(d);
}
void ExecuteEvents::selectHandler(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
void ExecuteEvents::deselectHandler(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
void ExecuteEvents::moveHandler(IMoveHandler& h, BaseEventData& d) { h.OnMove(As<AxisEventData>(d)); }
void ExecuteEvents::submitHandler(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }
void ExecuteEvents::cancelHandler(ICancelHandler& h, BaseEventData& d) { h.OnCancel(d); }

}  // namespace tessary
