#pragma once
// ScrollRect: moves a content rectangle inside a viewport with drags, the scroll wheel, inertia and
// an elastic or clamped edge. All positions are the content's anchoredPosition; bounds are taken in
// the viewport's local space (view bounds = the viewport rect; content bounds = the content's world
// corners brought into the viewport, grown to the view's size on an axis where the content is
// smaller, towards the content's pivot).
//
// Offset (CalculateOffset(delta), for the content moved by delta; zero when Unrestricted): per
// enabled axis, the amount that puts the content back to cover the view - horizontally
// view.min - content.min when that is below -0.001, else view.max - content.max when above 0.001;
// vertically the max side is tested first.
//
// Drag (left button; the handlers are public so another component can drive them directly):
//   OnInitializePotentialDrag  velocity = 0
//   OnBeginDrag   pointerStart = the pointer in viewport space (ScreenPointToLocalPointInRectangle with
//                 the press camera); contentStart = content.anchoredPosition; dragging = true
//   OnDrag        position = contentStart + (pointer - pointerStart); offset = CalculateOffset(position
//                 - current); position += offset; Elastic: on each axis with an offset, position -=
//                 RubberDelta(offset, view size), RubberDelta(o, s) = (1 - 1 / (|o| * 0.55 / s + 1)) * s
//                 * sign(o); then the position is set (disabled axes keep the current value)
//   OnEndDrag     dragging = false
// Scroll wheel (OnScroll): delta = scrollDelta with y negated; a single-axis view takes the larger
// component; position = current + delta * scrollSensitivity (clamped in Clamped mode).
//
// LateUpdate (frame phase 6), with dt = unscaled delta time > 0:
//   not dragging and (offset != 0 or velocity != 0), per axis:
//     Elastic with an offset: position = SmoothDamp(current, current + offset, velocity, elasticity
//       (x3 right after a wheel scroll), infinity, dt); |velocity| < 1 -> 0
//     else with inertia: velocity *= decelerationRate ^ dt; |velocity| < 1 -> 0; position +=
//       velocity * dt
//     else velocity = 0
//   Clamped: position += CalculateOffset(position - current)
//   dragging with inertia: velocity = lerp(velocity, (position - previous position) / dt, dt * 10)
//   when bounds or position changed since the previous frame: scroll bars follow and
//   onValueChanged(normalizedPosition) runs.
//
// normalizedPosition per axis = (view.min - content.min) / (content size - view size); when the
// content is not larger than the view, 1 if view.min > content.min else 0. Setting it moves the
// content so (stops its velocity on that axis), unless the move is 0.01 or less.
//
// Layout: the scroll view is a layout group of its own object. Scroll bars get size = (view size -
// |offset|) / content size and value = normalized position; Permanent bars are shown while their
// axis is enabled, AutoHide bars while the content is larger than the view (by 0.01);
// AutoHideAndExpandViewport (viewport and bars children of the scroll view) also gives the bar's
// space back to the viewport when hidden. Rebuild(PostLayout) re-reads the bounds without moving
// anything, so a layout change never makes the content jump.
#include "platform/events/EventHandlers.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/Event.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RectTransform;
class Scrollbar;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup {
    TESSARY_COMPONENT(ScrollRect, UIBehaviour)

public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };

    ScrollRect() = default;

    static void Reflect(ClassBuilder<ScrollRect>& c);

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);
    // The viewport, or the scroll view's own rect without one.
    RectTransform* viewRect() const;
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    MovementType movementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }
    float elasticity() const { return elasticity_; }
    void SetElasticity(float value) { elasticity_ = value; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool value) { inertia_ = value; }
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float value) { decelerationRate_ = value; }
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float value) { scrollSensitivity_ = value; }
    Scrollbar* horizontalScrollbar() const;
    void SetHorizontalScrollbar(Scrollbar* scrollbar);
    Scrollbar* verticalScrollbar() const;
    void SetVerticalScrollbar(Scrollbar* scrollbar);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return horizontalVisibility_; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility v);
    ScrollbarVisibility verticalScrollbarVisibility() const { return verticalVisibility_; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility v);
    float horizontalScrollbarSpacing() const { return horizontalSpacing_; }
    void SetHorizontalScrollbarSpacing(float spacing);
    float verticalScrollbarSpacing() const { return verticalSpacing_; }
    void SetVerticalScrollbarSpacing(float spacing);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(const Vector2& velocity) { velocity_ = velocity; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(const Vector2& value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    Event<Vector2> onValueChanged;

    void StopMovement() { velocity_ = Vector2::zero(); }
    bool IsActive() const override;

    // ---- event handlers (callable directly)
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    // ---- canvas element and layout
    void Rebuild(CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    Transform* elementTransform() const override;
    const Object* elementOwner() const override { return this; }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return -1.0f; }
    float preferredWidth() const override { return -1.0f; }
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return -1.0f; }
    float preferredHeight() const override { return -1.0f; }
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    // ---- measurements (refreshed by UpdateBounds)
    const Bounds& viewBounds() const { return viewBounds_; }
    const Bounds& contentBounds() const { return contentBounds_; }
    Vector2 CalculateOffset(const Vector2& delta) const;
    static float RubberDelta(float overStretching, float viewSize);
    void UpdateBounds();

    void OnRectTransformDimensionsChange() override { SetDirty(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Moves the content on the enabled axes only.
    virtual void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);

private:
    void UpdateCachedData();
    void UpdatePrevData();
    void UpdateScrollbars(const Vector2& offset);
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    void EnsureLayoutHasRebuilt();
    Bounds GetBounds() const;
    bool hScrollingNeeded() const;
    bool vScrollingNeeded() const;
    void SetDirty();
    void SetDirtyCaching();
    void HookScrollbars();
    void UnhookScrollbars();

    Handle<RectTransform> content_;
    Handle<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1.0f;
    Handle<Scrollbar> horizontalScrollbar_;
    Handle<Scrollbar> verticalScrollbar_;
    ScrollbarVisibility horizontalVisibility_ = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalVisibility_ = ScrollbarVisibility::Permanent;
    float horizontalSpacing_ = 0.0f;
    float verticalSpacing_ = 0.0f;

    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    Bounds viewBounds_;
    Bounds contentBounds_;
    Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 prevPosition_;
    Bounds prevContentBounds_;
    Bounds prevViewBounds_;
    bool hasRebuiltLayout_ = false;
    bool hSliderExpand_ = false;
    bool vSliderExpand_ = false;
    float hSliderHeight_ = 0.0f;
    float vSliderWidth_ = 0.0f;
    ListenerId hListener_;
    ListenerId vListener_;
    Handle<Scrollbar> hookedH_;
    Handle<Scrollbar> hookedV_;
};

}  // namespace tessary
