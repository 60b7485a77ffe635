/*
 * Turns pointer events on one object into calls of up to four handlers and keeps track of whether
 * the object is held. Native code sets the handlers directly, while scripts go through wrappers
 * that convert a script function into a handler. Setting a handler replaces the earlier one, so
 * each event has one receiver.
 */
#include "ui/looplist/ClickEventListener.h"

#include "platform/events/PointerEventData.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/script/LuaFunction.h"

namespace tessary {
namespace {

// A script function as a handler; an unset function gives an unset handler.
ClickEventListener::Handler FromScript(const LuaFunction& fn) {
    // Wrapping an unset function would produce a handler that counts as set, and the check in Call
    // would then let it through.
    if (!fn) return {};
    return [fn](SceneObject* obj) { fn.Call(obj); };
}

void Call(const ClickEventListener::Handler& handler, SceneObject* obj) {
    if (handler) handler(obj);
}

}  // namespace

ClickEventListener* ClickEventListener::Get(SceneObject* obj) {
    if (!obj) return nullptr;
    // An existing listener is reused, so callers asking for the same object share its handlers and
    // pressed state.
    if (ClickEventListener* listener = obj->GetComponent<ClickEventListener>()) return listener;
    return obj->AddComponent<ClickEventListener>();
}

void ClickEventListener::OnPointerClick(PointerEventData& eventData) {
    // Only a count of exactly 2 goes to the double-click handler, and the click handler is not
    // called for it. Counts of 1 and 3 both go to the click handler.
    Call(eventData.clickCount == 2 ? mDoubleClickedHandler : mClickedHandler, sceneObject());
}

void ClickEventListener::OnPointerDown(PointerEventData& /*eventData*/) {
    // Updated before the call, so a handler that asks IsPressd already sees the new state; the
    // release below does the same.
    mIsPressed = true;
    Call(mOnPointerDownHandler, sceneObject());
}

void ClickEventListener::OnPointerUp(PointerEventData& /*eventData*/) {
    mIsPressed = false;
    Call(mOnPointerUpHandler, sceneObject());
}

void ClickEventListener::Reflect(ClassBuilder<ClickEventListener>& c) {
    c.Doc("Click, double-click, press and release handlers of one object.");
    c.StaticMethod("Get", &ClickEventListener::Get).Args({"obj"}).Doc("the object's listener, added when missing");
    // Passing no function from a script clears the handler; this holds for all four setters.
    c.Method("SetClickEventHandler", +[](ClickEventListener& l, LuaFunction fn) {
         l.SetClickEventHandler(FromScript(fn));
     }).Args({"handler"});
    c.Method("SetDoubleClickEventHandler", +[](ClickEventListener& l, LuaFunction fn) {
         l.SetDoubleClickEventHandler(FromScript(fn));
     }).Args({"handler"});
    c.Method("SetPointerDownHandler", +[](ClickEventListener& l, LuaFunction fn) {
         l.SetPointerDownHandler(FromScript(fn));
     }).Args({"handler"});
    c.Method("SetPointerUpHandler", +[](ClickEventListener& l, LuaFunction fn) {
         l.SetPointerUpHandler(FromScript(fn));
     }).Args({"handler"});
    c.Method("IsPressd", &ClickEventListener::IsPressd);
    c.Property("mIsPressed", +[](const ClickEventListener& l) { return l.mIsPressed; });
}

}  // namespace tessary
