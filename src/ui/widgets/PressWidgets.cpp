/*
 * Turns pointer presses into script calls, either directly or after a press has been held long
 * enough. For a long press, PointerDown makes the first check itself and then schedules repeats;
 * the checks share one counter and one schedule handle, and the schedule ends on firing, release
 * or destruction. Stored script functions are released and reset when their component is
 * destroyed.
 */
#include "ui/widgets/PressWidgets.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {
namespace {

void ReleaseAndDrop(LuaFunction& fn) {
    fn.Release();
    fn = LuaFunction();
}

}  // namespace

void LongClickButton::SetLongClickFun(LuaFunction fn, int clickTime) {
    longClickFun = std::move(fn);
    longClickTime = clickTime;
}

void LongClickButton::SetLongClickCancelFun(LuaFunction fn) { longClickCancelFun = std::move(fn); }

void LongClickButton::PointerDown() {
    if (!longClickFun) return;
    // A second press without a release in between must drop the old schedule, or two schedules
    // would advance the same counter.
    StopChecks();
    countdown = 0;
    // With longClickTime of 1 or less the first check already fires; going on to schedule repeats
    // would fire again 0.1 s later.
    if (OnPress()) return;
    checks_ = InvokeRepeating([this] { OnPress(); }, kCheckInterval, kCheckInterval);
}

bool LongClickButton::OnPress() {
    ++countdown;
    // For longClickTime 5, the check in PointerDown counts 1 and four repeats bring it to 5, so
    // the call comes about 0.4 s after the press.
    if (countdown < longClickTime) return false;
    // The schedule is ended before the script runs, so a new press started from the callback keeps
    // its own schedule.
    StopChecks();
    longClickFun.Call();
    return true;
}

void LongClickButton::StopChecks() {
    if (checks_) CancelInvoke(checks_);
    // Clearing the handle makes repeated stops harmless, as when a release follows a long press
    // that already fired.
    checks_ = {};
}

void LongClickButton::PointerUp() {
    if (longClickFun) StopChecks();
    // Also called after a long press has fired, so scripts cannot take it as a sign that the press
    // was too short.
    longClickCancelFun.Call();
}

void LongClickButton::OnDestroy() {
    // The scheduled check captures this component, so it has to be cancelled before the component
    // goes away.
    StopChecks();
    ReleaseAndDrop(longClickFun);
    ReleaseAndDrop(longClickCancelFun);
}

void UIPointDownUpHandler::OnDestroy() {
    ReleaseAndDrop(clickFunction);
    ReleaseAndDrop(cancelFunction);
}

void LongClickButton::Reflect(ClassBuilder<LongClickButton>& c) {
    c.Doc("Reports a long press: longClickFun after longClickTime checks of 0.1 s, longClickCancelFun on release.");
    c.Field("countdown", &LongClickButton::countdown, kUsageScript).Doc("checks made in the current press");
    c.Field("longClickTime", &LongClickButton::longClickTime).Doc("checks of 0.1 s before the long press fires");
    c.Field("longClickFun", &LongClickButton::longClickFun, kUsageScript);
    c.Field("longClickCancelFun", &LongClickButton::longClickCancelFun, kUsageScript);
    c.Method("SetLongClickFun", &LongClickButton::SetLongClickFun).Args({"fn", "clickTime"});
    c.Method("SetLongClickCancelFun", &LongClickButton::SetLongClickCancelFun).Args({"fn"});
    c.Method("OnPointerDown", &LongClickButton::PointerDown);
    c.Method("OnPointerUp", &LongClickButton::PointerUp);
}

void UIPointDownUpHandler::Reflect(ClassBuilder<UIPointDownUpHandler>& c) {
    c.Doc("Calls clickFunction on pointer down and cancelFunction on pointer up.");
    c.Field("clickFunction", &UIPointDownUpHandler::clickFunction, kUsageScript);
    c.Field("cancelFunction", &UIPointDownUpHandler::cancelFunction, kUsageScript);
    c.Method("SetClickFunction", &UIPointDownUpHandler::SetClickFunction).Args({"fn"});
    c.Method("SetCancelFunction", &UIPointDownUpHandler::SetCancelFunction).Args({"fn"});
    c.Method("OnPointerDown", +[](UIPointDownUpHandler& h) { h.clickFunction.Call(); });
    c.Method("OnPointerUp", +[](UIPointDownUpHandler& h) { h.cancelFunction.Call(); });
}

void ButtonDisableDrag::Reflect(ClassBuilder<ButtonDisableDrag>& c) {
    c.Doc("Stops drags at its button so they do not scroll an enclosing scroll view.");
}

}  // namespace tessary
