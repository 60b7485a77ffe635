#pragma once
// SLGInputController: the world map's full-screen input surface. It turns the UI event system's
// pointer events into calls of six script functions. A release sends up, then click, then end drag
// (the event system's order), so the click that ends a drag arrives while _isDragging is still set
// and is ignored; a click also needs the press to have lasted less than _clickIntervalTime.
#include "platform/events/EventHandlers.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class SLGInputController : public Behaviour,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler {
    TESSARY_COMPONENT(SLGInputController, Behaviour)

public:
    static void Reflect(ClassBuilder<SLGInputController>& c);

    void SetClickIntervalTime(float seconds) { _clickIntervalTime = seconds; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    bool IsDragging() const { return _isDragging; }

    LuaFunction onBeginDrag;
    LuaFunction onDragging;
    LuaFunction onEndDrag;
    LuaFunction onPointDown;
    LuaFunction onPointUp;
    LuaFunction onClick;
    float _clickIntervalTime = 0.5f;

private:
    // Seconds of the real-time clock: unaffected by the time scale and never running back.
    double Now() const;

    bool _isDragging = false;
    double _pointDownTime = 0.0;
    double _pointUpTime = 0.0;
};

}  // namespace tessary
