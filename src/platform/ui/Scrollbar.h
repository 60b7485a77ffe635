#pragma once
// Scrollbar: a handle moving inside its parent rectangle; value (0..1) is where the handle is, size
// (0..1) how much of the track it covers.
//
// The handle's anchors along the axis: movement = clamp01(value) * (1 - size); from movement to
// movement + size, or mirrored (1 - movement - size .. 1 - movement) for RightToLeft and TopToBottom;
// the other axis spans 0..1. With numberOfSteps > 1 the value reads rounded to steps / (steps - 1).
// value may be set outside 0..1 (a scroll view overshooting); onValueChanged runs when the (stepped)
// value changes.
//
// Pointer: dragging moves the handle with the pointer (keeping the grab offset); a press outside the
// handle pages by `size` towards the press at the end of every frame while held.
#include "platform/events/EventHandlers.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Camera;
class RectTransform;

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
    TESSARY_COMPONENT(Scrollbar, Selectable)

public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Scrollbar() = default;

    static void Reflect(ClassBuilder<Scrollbar>& c);

    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* rect);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);
    float value() const;
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float size() const { return size_; }
    void SetSize(float size);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int steps);
    Axis axis() const;
    bool reverseValue() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    Event<float> onValueChanged;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnRectTransformDimensionsChange() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(float input, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& eventData);
    bool MayDrag(const PointerEventData& eventData) const;
    RectTransform* containerRect() const;
    Task ClickRepeat(Vector2 screenPosition, Handle<Camera> camera);

    Handle<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0.0f;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
    Vector2 offset_;
    bool pointerDownAndNotDragging_ = false;
};

}  // namespace tessary
