/*
 * Keeps a number within a range and maps it both ways between value and screen. Value changes
 * funnel through Set, which clamps, stores, redraws and optionally notifies; UpdateVisuals then
 * writes the normalized value into the anchors of the fill and the handle. Pointer input runs the
 * other way: UpdateDrag turns a screen position into a 0..1 fraction of the container and passes
 * it to SetNormalizedValue. UpdateCachedReferences has to run before UpdateVisuals whenever a part
 * changes, because parts without a cached container are not drawn.
 */
#include "platform/ui/Slider.h"

#include "platform/events/PointerEventData.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

RectTransform* Slider::fillRect() const { return fillRect_.TryGet(); }
RectTransform* Slider::handleRect() const { return handleRect_.TryGet(); }

void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::SetDirection(Direction direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    UpdateVisuals();
}

void Slider::SetMinValue(float value) {
    if (minValue_ == value) return;
    minValue_ = value;
    // Notifies only if the new limit forces the value to move. The redraw below is needed
    // regardless, since the normalized position depends on the limits: with value 5 in 0..10, a
    // minimum of 4 leaves the value at 5 but moves it from 0.5 to about 0.17.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    if (maxValue_ == value) return;
    maxValue_ = value;
    // As with the minimum: value 5 in 0..10 stays 5 when the maximum becomes 20, yet its position
    // drops from 0.5 to 0.25.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    if (wholeNumbers_ == value) return;
    wholeNumbers_ = value;
    // Turning this on rounds the stored value, so 2.4 becomes 2 and listeners are told. Turning it
    // off does not bring the fraction back.
    Set(value_, true);
    UpdateVisuals();
}

float Slider::value() const { return wholeNumbers_ ? Mathf::Round(value_) : value_; }

float Slider::normalizedValue() const {
    // A range of no width has no meaningful position, and InverseLerp would divide by its width.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(minValue_, maxValue_, value)); }

float Slider::ClampValue(float input) const {
    float v = Mathf::Clamp(input, minValue_, maxValue_);
    if (wholeNumbers_) v = Mathf::Round(v);
    return v;
}

void Slider::Set(float input, bool sendCallback) {
    const float v = ClampValue(input);
    // Compares after clamping: setting 12 in a 0..10 range that already holds 10 neither redraws
    // nor notifies. This also ends the recursion when a listener sets the same value again.
    if (value_ == v) return;
    value_ = v;
    UpdateVisuals();
    // Runs last, so a listener sees the stored value and the updated visuals.
    if (sendCallback) onValueChanged.Invoke(v);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Brings the value into range without telling listeners, as enabling is not a user change. Set
    // returns early when nothing changed, hence the separate redraw.
    Set(value_, false);
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() {
    if (IsActive()) UpdateVisuals();
}

// Takes the containers from the parents as they are at this moment. It runs only from the two rect
// setters and OnEnable, so a part moved to another parent keeps its old container until one of
// those runs. A part that is null or the slider itself is dropped, since moving its own anchors
// would move the whole widget.
void Slider::UpdateCachedReferences() {
    RectTransform* self = rectTransform();
    RectTransform* fill = fillRect();
    if (fill && fill != self) {
        fillImage_ = fill->GetComponent<Image>();
        fillContainer_ = RectTransform::Of(fill->parent());
    } else {
        fillRect_ = nullptr;
        fillImage_ = nullptr;
        fillContainer_ = nullptr;
    }
    RectTransform* handle = handleRect();
    if (handle && handle != self) {
        handleContainer_ = RectTransform::Of(handle->parent());
    } else {
        handleRect_ = nullptr;
        handleContainer_ = nullptr;
    }
}

void Slider::UpdateVisuals() {
    const int a = axis();
    if (RectTransform* fill = fillRect(); fill && !fillContainer_.IsNull()) {
        Vector2 anchorMin = Vector2::zero();
        Vector2 anchorMax = Vector2::one();
        Image* image = fillImage_.TryGet();
        // A Filled image does its own cutting, so the anchors stay at 0..1 and the direction's
        // reversal is not applied here.
        if (image && image->type() == Image::ImageType::Filled) {
            image->SetFillAmount(normalizedValue());
        } else if (reverseValue()) {
            // At 0.25 the reversed fill spans 0.75..1, the forward one 0..0.25.
            anchorMin[a] = 1.0f - normalizedValue();
        } else {
            anchorMax[a] = normalizedValue();
        }
        fill->SetAnchorMin(anchorMin);
        fill->SetAnchorMax(anchorMax);
    }
    if (RectTransform* handle = handleRect(); handle && !handleContainer_.IsNull()) {
        Vector2 anchorMin = Vector2::zero();
        Vector2 anchorMax = Vector2::one();
        anchorMin[a] = anchorMax[a] = reverseValue() ? 1.0f - normalizedValue() : normalizedValue();
        handle->SetAnchorMin(anchorMin);
        handle->SetAnchorMax(anchorMax);
    }
}

bool Slider::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& eventData, const Camera* camera) {
    RectTransform* clickRect = handleContainer_.TryGet();
    // A slider with no handle is dragged along the fill's container instead.
    if (!clickRect) clickRect = fillContainer_.TryGet();
    if (!clickRect) return;
    const Rect r = clickRect->rect();
    const float extent = axis() == 0 ? r.width : r.height;
    // Protects the division below when the container has no length yet.
    if (extent <= 0.0f) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*clickRect, eventData.position, camera,
                                                                  local))
        return;
    // Measures from the rectangle's corner instead of its local origin. With x from -100, width
    // 200, a local x of 50 and a grab offset of 10, this gives 150, then 140 / 200 = 0.7, or 0.3
    // when reversed.
    local -= r.position();
    const float v = Mathf::Clamp01((local - offset_)[axis()] / extent);
    SetNormalizedValue(reverseValue() ? 1.0f - v : v);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Clears the offset of an earlier grab, which would otherwise shift a jump on the track.
    offset_ = Vector2::zero();
    RectTransform* handle = handleRect();
    const Vector2 press = eventData.pointerPressRaycast.screenPosition;
    // A press on the handle only records where it was grabbed and leaves the value alone; a press
    // elsewhere jumps at once.
    if (!handleContainer_.IsNull() && handle &&
        RectTransformUtility::RectangleContainsScreenPoint(*handle, press, eventData.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, press,
                                                                     eventData.pressEventCamera(), local))
            offset_ = local;
    } else {
        UpdateDrag(eventData, eventData.pressEventCamera());
    }
}

// Without the threshold even a small movement starts the drag, so the handle does not lag and then
// leap.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& eventData) {
    // Checked again for each event, because the slider may become inactive or non-interactable in
    // the middle of a drag.
    if (MayDrag(eventData)) UpdateDrag(eventData, eventData.pressEventCamera());
}

// ---- reflection
void Slider::Reflect(ClassBuilder<Slider>& c) {
    using ui_detail::kSetting;
    c.Doc("A value between minValue and maxValue shown by a fill and a handle.");
    c.Enum<Direction>("Direction")
        .Value("LeftToRight", Direction::LeftToRight)
        .Value("RightToLeft", Direction::RightToLeft)
        .Value("BottomToTop", Direction::BottomToTop)
        .Value("TopToBottom", Direction::TopToBottom);
    c.Property(
         "fillRect", +[](const Slider& s) { return Handle<RectTransform>(s.fillRect()); },
         +[](Slider& s, Handle<RectTransform> h) { s.SetFillRect(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "handleRect", +[](const Slider& s) { return Handle<RectTransform>(s.handleRect()); },
         +[](Slider& s, Handle<RectTransform> h) { s.SetHandleRect(h.TryGet()); })
        .Usage(kSetting);
    c.Property("direction", &Slider::direction, &Slider::SetDirection).Usage(kSetting);
    c.Property("minValue", &Slider::minValue, &Slider::SetMinValue).Usage(kSetting);
    c.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue).Usage(kSetting);
    c.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers).Usage(kSetting);
    c.Property("value", &Slider::value, &Slider::SetValue).Usage(kSetting);
    // Not marked as a setting: it is derived from value and the limits.
    c.Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue);
    // Hands out a pointer to the slider's own event, so listeners added through it are the ones
    // Set invokes.
    c.Property(
        "onValueChanged", +[](Slider& s) { return &s.onValueChanged; });
    c.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify).Args({"value"});
}

}  // namespace tessary
