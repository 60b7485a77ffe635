#pragma once
// Slider: a value between minValue and maxValue shown by a fill and a handle.
//
// value is clamped to [min, max] (and rounded with wholeNumbers); normalizedValue = inverse lerp
// (0 when min and max are approximately equal). Visuals, along the direction's axis:
//   fillRect: when it carries an Image of type Filled, the image's fillAmount = normalizedValue
//     (anchors 0..1); otherwise its anchorMax (or, reversed, anchorMin) = normalizedValue (1 - it).
//   handleRect: both anchors at normalizedValue (1 - it when reversed), the other axis 0..1.
// A fill or handle must be a child of some rectangle (its container) and not the slider itself.
// onValueChanged runs when the value changes. Pointer: a press on the track jumps there, a press on
// the handle keeps its offset, dragging follows the pointer.
#include "platform/events/EventHandlers.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Camera;
class Image;
class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    TESSARY_COMPONENT(Slider, Selectable)

public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;

    static void Reflect(ClassBuilder<Slider>& c);

    RectTransform* fillRect() const;
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* rect);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);
    float minValue() const { return minValue_; }
    void SetMinValue(float value);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);
    float value() const;
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float value);
    bool reverseValue() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }
    int axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }

    Event<float> onValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnRectTransformDimensionsChange() override;

protected:
    void OnEnable() override;

private:
    void Set(float input, bool sendCallback);
    float ClampValue(float input) const;
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData, const Camera* camera);
    bool MayDrag(const PointerEventData& eventData) const;

    Handle<RectTransform> fillRect_;
    Handle<RectTransform> handleRect_;
    Handle<RectTransform> fillContainer_;
    Handle<RectTransform> handleContainer_;
    Handle<Image> fillImage_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Vector2 offset_;
};

}  // namespace tessary
