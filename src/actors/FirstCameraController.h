#pragma once
// FirstCameraController: turns presses and drags on a UI panel into script calls for a first-person
// look. Points are local to `background` (the panel's own rectangle when unset), seen through the
// canvas's camera when the canvas renders in camera space:
//   press / begin drag: onInput(point, (0, 0)) and the press point is remembered;
//   drag: onInput(point, point - press point);
//   end drag / release: onInputEnd(); click: onClickInput().
#include "platform/events/EventHandlers.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class Camera;
class Canvas;
class RectTransform;

class FirstCameraController : public Behaviour,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IPointerClickHandler,
                              public IBeginDragHandler,
                              public IDragHandler,
                              public IEndDragHandler {
    TESSARY_COMPONENT(FirstCameraController, Behaviour)

public:
    Handle<RectTransform> background;
    float speed = 50.0f;
    float roateSpeed = 20.0f;
    LuaFunction onInput;
    LuaFunction onInputEnd;
    LuaFunction onClickInput;
    Handle<Camera> uiCamera;
    Vector2 _oldPosition;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    static void Reflect(ClassBuilder<FirstCameraController>& c);

protected:
    void Awake() override;

private:
    bool LocalPoint(const PointerEventData& eventData, Vector2& point) const;
    void Press(const PointerEventData& eventData);

    Handle<Canvas> canvas_;
};

}  // namespace tessary
