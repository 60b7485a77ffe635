/*
 * Turns a stored number and a size fraction into the anchors of a handle inside its parent, and
 * turns pointer input back into that number. Drags and held presses outside the handle both
 * produce a new value; Set stores it and, when the readable value changed, places the handle and
 * then notifies listeners. A press starts a coroutine that pages the handle towards the pointer,
 * and one shared flag keeps it running until a drag, a release or disabling clears it. Without a
 * handle that has a parent rect, nothing is drawn or dragged.
 */
#include "platform/ui/Scrollbar.h"

#include "platform/events/PointerEventData.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/tasks/Waits.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

RectTransform* Scrollbar::handleRect() const { return handleRect_.TryGet(); }

void Scrollbar::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

// The track is the handle's parent. A non-null result therefore implies a non-null handle, which
// UpdateDrag relies on when it uses the handle unchecked.
RectTransform* Scrollbar::containerRect() const {
    const RectTransform* h = handleRect();
    return h ? RectTransform::Of(h->parent()) : nullptr;
}

void Scrollbar::SetDirection(Direction direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    UpdateVisuals();
}

Scrollbar::Axis Scrollbar::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? Axis::Horizontal
                                                                                        : Axis::Vertical;
}

// Rounds on reading and leaves value_ as it was stored. With 5 steps there are 4 intervals, so a
// stored 0.3 gives Round(1.2) / 4 = 0.25. Counts of 1 or less skip the rounding, which also avoids
// dividing by zero.
float Scrollbar::value() const {
    float v = value_;
    if (numberOfSteps_ > 1) {
        const float steps = static_cast<float>(numberOfSteps_ - 1);
        v = Mathf::Round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::SetSize(float size) {
    // Clamped before the comparison, so an out-of-range size that ends at the current one causes
    // no refresh.
    const float clamped = Mathf::Clamp01(size);
    if (size_ == clamped) return;
    size_ = clamped;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    if (numberOfSteps_ == steps) return;
    numberOfSteps_ = steps;
    Set(value_, true);
    UpdateVisuals();
}

// Compares the rounded values before and after, so a move within one step stays silent: with 5
// steps, going from 0.3 to 0.35 reads 0.25 both times. The raw input is kept even then, and it is
// not clamped here.
void Scrollbar::Set(float input, bool sendCallback) {
    const float before = value();
    value_ = input;
    if (before == value()) return;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(value());
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect();
    if (!handle || !containerRect()) return;
    const int a = static_cast<int>(axis());
    Vector2 anchorMin = Vector2::zero();
    Vector2 anchorMax = Vector2::one();
    // The handle can only travel over the part of the track it does not cover. Size 0.2 and value
    // 0.25 give a movement of 0.2, so the anchors span 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    // The clamp is needed because value_ may lie outside 0 to 1. The other axis keeps anchors 0
    // and 1.
    const float movement = Mathf::Clamp01(value()) * (1.0f - size_);
    if (reverseValue()) {
        anchorMin[a] = 1.0f - movement - size_;
        anchorMax[a] = 1.0f - movement;
    } else {
        anchorMin[a] = movement;
        anchorMax[a] = movement + size_;
    }
    handle->SetAnchorMin(anchorMin);
    handle->SetAnchorMax(anchorMax);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    // Called directly because Set returns before its own refresh when the value is unchanged.
    UpdateVisuals();
}

void Scrollbar::OnDisable() {
    // Ends a running ClickRepeat at its next loop test.
    pointerDownAndNotDragging_ = false;
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange() {
    // Changes while inactive can be skipped, since OnEnable places the handle again.
    if (IsActive()) UpdateVisuals();
}

bool Scrollbar::MayDrag(const PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

// Lets a drag begin with the slightest movement, so the handle does not lag behind the pointer.
void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    // Stops the paging of ClickRepeat, which would otherwise compete with the drag for the value.
    pointerDownAndNotDragging_ = false;
    RectTransform* handle = handleRect();
    if (!MayDrag(eventData) || !containerRect() || !handle) return;
    // Stays zero when the press was outside the handle, so the handle's centre goes to the
    // pointer. A press on the handle stores its distance from the centre instead, and the grabbed
    // spot stays under the pointer.
    offset_ = Vector2::zero();
    const Vector2 press = eventData.pointerPressRaycast.screenPosition;
    if (RectTransformUtility::RectangleContainsScreenPoint(*handle, press, eventData.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, press,
                                                                     eventData.pressEventCamera(), local))
            offset_ = local - handle->rect().center();
    }
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (MayDrag(eventData) && containerRect()) UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(PointerEventData& eventData) {
    RectTransform* container = containerRect();
    RectTransform* handle = handleRect();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    const Rect c = container->rect();
    const Vector2 handleCentre = local - offset_ - c.position();
    // Steps back from the centre by half the handle's size, leaving out the sizeDelta part that
    // does not come from the anchors. In a 200 wide track with size 0.25 and no sizeDelta, a
    // centre at 100 gives a corner at 75; the free length is 150, so the value is 0.5.
    const Vector2 handleCorner = handleCentre - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
    const float parentSize = axis() == Axis::Horizontal ? c.width : c.height;
    const float remaining = parentSize * (1.0f - size_);
    // A handle that fills the track, or a track without length, has nowhere to move; this also
    // guards the divisions below.
    if (remaining <= 0.0f) return;
    switch (direction_) {
        case Direction::LeftToRight:
            Set(Mathf::Clamp01(handleCorner.x / remaining), true);
            break;
        case Direction::RightToLeft:
            Set(Mathf::Clamp01(1.0f - handleCorner.x / remaining), true);
            break;
        case Direction::BottomToTop:
            Set(Mathf::Clamp01(handleCorner.y / remaining), true);
            break;
        case Direction::TopToBottom:
            Set(Mathf::Clamp01(1.0f - handleCorner.y / remaining), true);
            break;
    }
}

void Scrollbar::OnPointerDown(PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Must be set before the coroutine starts, as its loop tests this flag first.
    pointerDownAndNotDragging_ = true;
    StartCoroutine(ClickRepeat(eventData.pointerPressRaycast.screenPosition, eventData.enterEventCamera()));
}

void Scrollbar::OnPointerUp(PointerEventData& eventData) {
    Selectable::OnPointerUp(eventData);
    pointerDownAndNotDragging_ = false;
}

// Moves the handle by its own size once per frame until it covers the pressed point, then idles
// until the flag is cleared. The camera is held as a Handle and looked up on each pass, because it
// may go away between frames.
Task Scrollbar::ClickRepeat(Vector2 screenPosition, Handle<Camera> camera) {
    while (pointerDownAndNotDragging_) {
        RectTransform* handle = handleRect();
        if (handle &&
            !RectTransformUtility::RectangleContainsScreenPoint(*handle, screenPosition, camera.TryGet())) {
            Vector2 local;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, screenPosition,
                                                                         camera.TryGet(), local)) {
                const float coordinate = axis() == Axis::Horizontal ? local.x : local.y;
                // The sign is for a reversed direction and is flipped below for the others. With
                // value 0.5 and size 0.2, a press left of the handle gives 0.3 for LeftToRight and
                // 0.7 for RightToLeft; both move the handle left.
                const float change = coordinate < 0.0f ? size_ : -size_;
                float v = value() + (reverseValue() ? change : -change);
                v = Mathf::Clamp01(v);
                // Rounding to four decimals keeps float error from building up over repeated
                // steps.
                SetValue(Mathf::Round(v * 10000.0f) / 10000.0f);
            }
        }
        co_await EndOfFrame{};
    }
}

// ---- reflection
void Scrollbar::Reflect(ClassBuilder<Scrollbar>& c) {
    using ui_detail::kSavedOnly;
    using ui_detail::kSetting;
    c.Doc("A handle moving in its track: value is where, size how much of the track it covers.");
    c.Enum<Direction>("Direction")
        .Value("LeftToRight", Direction::LeftToRight)
        .Value("RightToLeft", Direction::RightToLeft)
        .Value("BottomToTop", Direction::BottomToTop)
        .Value("TopToBottom", Direction::TopToBottom);
    c.Property(
         "handleRect", +[](const Scrollbar& s) { return Handle<RectTransform>(s.handleRect()); },
         +[](Scrollbar& s, Handle<RectTransform> h) { s.SetHandleRect(h.TryGet()); })
        .Usage(kSetting);
    // Bound through the setters, so a change made by reflection also moves the handle.
    c.Property("direction", &Scrollbar::direction, &Scrollbar::SetDirection).Usage(kSetting);
    c.Property("size", &Scrollbar::size, &Scrollbar::SetSize).Usage(kSetting);
    c.Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps).Usage(kSetting);
    // Reads the value rounded to the steps: copies take the stored one.
    c.Property("value", &Scrollbar::value, &Scrollbar::SetValue).Usage(kSavedOnly);
    c.Field("value_", &Scrollbar::value_, kUsageClone);
    c.Property(
        "onValueChanged", +[](Scrollbar& s) { return &s.onValueChanged; });
    c.Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify).Args({"value"});
}

}  // namespace tessary
