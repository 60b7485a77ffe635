#pragma once
// Press components.
//   LongClickButton       on pointer down (with longClickFun set) counts 0.1-second checks, the first
//                         at once; at longClickTime checks it stops and calls longClickFun, so a held
//                         press fires (longClickTime - 1) x 0.1 s after going down. Every release
//                         stops the checks and calls longClickCancelFun.
//   UIPointDownUpHandler  pointer down calls clickFunction, pointer up cancelFunction.
//   ButtonDisableDrag     takes the drag of its node and does nothing with it, so a drag that starts
//                         on the button does not scroll an enclosing scroll view.
// Both script-driven components release every held function when destroyed.
#include "platform/events/EventHandlers.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class LongClickButton : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    TESSARY_COMPONENT(LongClickButton, Behaviour)

public:
    static constexpr double kCheckInterval = 0.1;

    static void Reflect(ClassBuilder<LongClickButton>& c);

    void SetLongClickFun(LuaFunction fn, int clickTime);
    void SetLongClickCancelFun(LuaFunction fn);
    void PointerDown();
    void PointerUp();
    void OnPointerDown(PointerEventData& /*eventData*/) override { PointerDown(); }
    void OnPointerUp(PointerEventData& /*eventData*/) override { PointerUp(); }

    int countdown = 0;
    int longClickTime = 0;
    LuaFunction longClickFun;
    LuaFunction longClickCancelFun;

protected:
    void OnDestroy() override;

private:
    // One check; true when the long press fired.
    bool OnPress();
    void StopChecks();
    InvokeHandle checks_;
};

class UIPointDownUpHandler : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    TESSARY_COMPONENT(UIPointDownUpHandler, Behaviour)

public:
    static void Reflect(ClassBuilder<UIPointDownUpHandler>& c);

    void SetClickFunction(LuaFunction fn) { clickFunction = std::move(fn); }
    void SetCancelFunction(LuaFunction fn) { cancelFunction = std::move(fn); }
    void OnPointerDown(PointerEventData& /*eventData*/) override { clickFunction.Call(); }
    void OnPointerUp(PointerEventData& /*eventData*/) override { cancelFunction.Call(); }

    LuaFunction clickFunction;
    LuaFunction cancelFunction;

protected:
    void OnDestroy() override;
};

class ButtonDisableDrag : public Behaviour,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IDragHandler {
    TESSARY_COMPONENT(ButtonDisableDrag, Behaviour)

public:
    static void Reflect(ClassBuilder<ButtonDisableDrag>& c);
    void OnPointerDown(PointerEventData& /*eventData*/) override {}
    void OnPointerUp(PointerEventData& /*eventData*/) override {}
    void OnDrag(PointerEventData& /*eventData*/) override {}
};

}  // namespace tessary
