/*
 * Scrolls a content rectangle by changing its anchored position, from drags, the wheel, scrollbars
 * or normalized positions. Input handlers move the content at once, while LateUpdate adds
 * spring-back and inertia, reports changes and updates the bars. These paths share viewBounds_ and
 * contentBounds_, both in the view's local space; they are cached, so UpdateBounds has to run
 * before anything that measures overshoot. During layout, SetLayoutHorizontal sizes the viewport
 * around the bars that are needed, SetLayoutVertical then fits the bars, and the PostLayout step
 * of Rebuild records the result as the baseline for later change checks.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/events/PointerEventData.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"
#include "platform/ui/Scrollbar.h"

namespace tessary {
namespace {

// The drag handlers filter on this; OnScroll accepts its event whatever the button.
bool LeftButton(const PointerEventData& e) { return e.button == PointerEventData::InputButton::Left; }

// Content bounds grown to the view's size on axes where the content is smaller, towards its pivot.
void AdjustBounds(const Bounds& view, const Vector2& contentPivot, Vector3& contentSize,
                  Vector3& contentPos) {
    const Vector3 excess = view.size() - contentSize;
    if (excess.x > 0.0f) {
        // The content's pivot point stays where it was: the centre moves by just the share of the
        // growth that the pivot leaves on one side. A pivot of 0.5 moves nothing.
        contentPos.x -= excess.x * (contentPivot.x - 0.5f);
        contentSize.x = view.size().x;
    }
    if (excess.y > 0.0f) {
        // Example: a view from -100 to 0 and content from -60 to 0 with pivot y 1. The excess is
        // 40, the centre goes from -30 to -50 and the size becomes 100, so the content now matches
        // the view and no overshoot is measured.
        contentPos.y -= excess.y * (contentPivot.y - 0.5f);
        contentSize.y = view.size().y;
    }
}

}  // namespace

// ---- references and settings

RectTransform* ScrollRect::content() const { return content_.TryGet(); }

void ScrollRect::SetContent(RectTransform* content) {
    content_ = content;
    // Comes after the assignment because SetDirtyCaching asks IsActive(), which looks at content_.
    // Setting null therefore requests no rebuild.
    SetDirtyCaching();
}

RectTransform* ScrollRect::viewport() const { return viewport_.TryGet(); }

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport;
    SetDirtyCaching();
}

// Without a viewport the scroll view's own rectangle serves as the view.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport_.TryGet()) return v;
    return rectTransform();
}

Scrollbar* ScrollRect::horizontalScrollbar() const { return horizontalScrollbar_.TryGet(); }
Scrollbar* ScrollRect::verticalScrollbar() const { return verticalScrollbar_.TryGet(); }

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
    // Both bars are unhooked and then both hooked again. Hooking without this would give the
    // unchanged vertical bar a second listener.
    UnhookScrollbars();
    horizontalScrollbar_ = scrollbar;
    if (IsActive()) HookScrollbars();
    SetDirtyCaching();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
    UnhookScrollbars();
    verticalScrollbar_ = scrollbar;
    if (IsActive()) HookScrollbars();
    SetDirtyCaching();
}

void ScrollRect::SetHorizontalScrollbarVisibility(ScrollbarVisibility v) {
    horizontalVisibility_ = v;
    // The mode feeds the expand flags computed in UpdateCachedData, so a Rebuild is requested
    // along with the layout pass.
    SetDirtyCaching();
}

void ScrollRect::SetVerticalScrollbarVisibility(ScrollbarVisibility v) {
    verticalVisibility_ = v;
    SetDirtyCaching();
}

void ScrollRect::SetHorizontalScrollbarSpacing(float spacing) {
    horizontalSpacing_ = spacing;
    // The spacing is read directly during layout and is not part of the cached data, so marking
    // the layout is enough.
    SetDirty();
}

void ScrollRect::SetVerticalScrollbarSpacing(float spacing) {
    verticalSpacing_ = spacing;
    SetDirty();
}

// Counts as inactive without content. The drag and scroll handlers rely on this check before they
// use content() without a null test.
bool ScrollRect::IsActive() const { return UIBehaviour::IsActive() && !content_.IsNull(); }

Transform* ScrollRect::elementTransform() const { return transform(); }

void ScrollRect::HookScrollbars() {
    // The listeners hold a handle instead of this, so a scrollbar that outlives the scroll view
    // finds null and does nothing.
    const Handle<ScrollRect> self(this);
    if (Scrollbar* h = horizontalScrollbar()) {
        hListener_ = h->onValueChanged.AddListener([self](float v) {
            if (ScrollRect* s = self.TryGet()) s->SetHorizontalNormalizedPosition(v);
        });
        // Remembers which bar received the listener, so that unhooking does not depend on the
        // current setting.
        hookedH_ = h;
    }
    if (Scrollbar* v = verticalScrollbar()) {
        vListener_ = v->onValueChanged.AddListener([self](float value) {
            if (ScrollRect* s = self.TryGet()) s->SetVerticalNormalizedPosition(value);
        });
        hookedV_ = v;
    }
}

// Works from the remembered bars and skips those that no longer exist. Clearing the handles and
// listener ids makes a repeated call harmless.
void ScrollRect::UnhookScrollbars() {
    if (Scrollbar* h = hookedH_.TryGet()) h->onValueChanged.RemoveListener(hListener_);
    if (Scrollbar* v = hookedV_.TryGet()) v->onValueChanged.RemoveListener(vListener_);
    hookedH_ = nullptr;
    hookedV_ = nullptr;
    hListener_ = {};
    vListener_ = {};
}

// ---- lifecycle

void ScrollRect::OnEnable() {
    HookScrollbars();
    // Registration is what brings the Rebuild calls, whose PostLayout step sets hasRebuiltLayout_.
    if (CanvasUpdateRegistry* r = CanvasUpdateRegistry::Of(*this))
        r->RegisterCanvasElementForLayoutRebuild(*this);
    SetDirty();
}

void ScrollRect::OnDisable() {
    if (CanvasUpdateRegistry* r = CanvasUpdateRegistry::Of(*this))
        r->UnRegisterCanvasElementForRebuild(*this);
    UnhookScrollbars();
    // Clearing the gesture state here means that later OnDrag calls are ignored until a new
    // OnBeginDrag, and that no old velocity resumes on enabling.
    dragging_ = false;
    scrolling_ = false;
    // Makes EnsureLayoutHasRebuilt force a new update after the next enable instead of relying on
    // bounds from before.
    hasRebuiltLayout_ = false;
    velocity_ = Vector2::zero();
    // Asked for directly, because SetDirty drops the request when IsActive() is false.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ScrollRect::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Goes further than SetDirty: it also registers for Rebuild, so the Prelayout step refreshes the
// cached bar sizes and expand flags.
void ScrollRect::SetDirtyCaching() {
    if (!IsActive()) return;
    if (CanvasUpdateRegistry* r = CanvasUpdateRegistry::Of(*this))
        r->RegisterCanvasElementForLayoutRebuild(*this);
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ScrollRect::Rebuild(CanvasUpdate executing) {
    // The cache must be filled before layout runs, since the layout methods decide by the expand
    // flags and bar sizes.
    if (executing == CanvasUpdate::Prelayout) UpdateCachedData();
    if (executing == CanvasUpdate::PostLayout) {
        UpdateBounds();
        UpdateScrollbars(Vector2::zero());
        // Makes the state after layout the new baseline, so the next LateUpdate does not report
        // the layout change itself as scrolling.
        UpdatePrevData();
        hasRebuiltLayout_ = true;
    }
}

void ScrollRect::UpdateCachedData() {
    const Transform* self = transform();
    const RectTransform* view = viewRect();
    const Scrollbar* hBar = horizontalScrollbar();
    const Scrollbar* vBar = verticalScrollbar();
    const RectTransform* hRect = hBar ? hBar->rectTransform() : nullptr;
    const RectTransform* vRect = vBar ? vBar->rectTransform() : nullptr;
    // True when the elements are children of the scroll view, or do not exist at all.
    const bool viewIsChild = view && view->parent() == self;
    const bool hIsChild = !hRect || hRect->parent() == self;
    const bool vIsChild = !vRect || vRect->parent() == self;
    // With no viewport set, viewRect() is the scroll view's own rectangle, whose parent is not
    // self. Both expand flags then stay false, which keeps SetLayoutHorizontal from resizing the
    // scroll view itself.
    const bool allChildren = viewIsChild && hIsChild && vIsChild;
    hSliderExpand_ =
        allChildren && hRect && horizontalVisibility_ == ScrollbarVisibility::AutoHideAndExpandViewport;
    vSliderExpand_ =
        allChildren && vRect && verticalVisibility_ == ScrollbarVisibility::AutoHideAndExpandViewport;
    hSliderHeight_ = hRect ? hRect->rect().height : 0.0f;
    vSliderWidth_ = vRect ? vRect->rect().width : 0.0f;
}

// Forces an update if no PostLayout step has run since enabling, so that positions are not
// computed from unlaid-out rectangles. The IsRebuildingLayout test prevents starting an update
// from inside a running one.
void ScrollRect::EnsureLayoutHasRebuilt() {
    CanvasUpdateRegistry* r = CanvasUpdateRegistry::Of(*this);
    if (!hasRebuiltLayout_ && r && !r->IsRebuildingLayout()) r->PerformUpdate();
}

// ---- bounds

Bounds ScrollRect::GetBounds() const {
    const RectTransform* c = content();
    const RectTransform* view = viewRect();
    // Without content the bounds are the default ones; the infinities below never get out.
    if (!c || !view) return {};
    const Matrix4x4& toView = view->worldToLocalMatrix();
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
    Vector3 hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    // Going through world corners takes the content's scale and rotation into account; the result
    // is the axis-aligned box around them in view space.
    for (const Vector3& corner : c->GetWorldCorners()) {
        const Vector3 v = toView.MultiplyPoint3x4(corner);
        lo = Vector3::Min(v, lo);
        hi = Vector3::Max(v, hi);
    }
    Bounds b(lo, Vector3::zero());
    b.Encapsulate(hi);
    return b;
}

void ScrollRect::UpdateBounds() {
    const RectTransform* view = viewRect();
    const Rect r = view ? view->rect() : Rect{};
    // Taken from the view's own rect, so it is already in the local space that GetBounds converts
    // the content to.
    viewBounds_ = Bounds(Vector3(r.center().x, r.center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
    contentBounds_ = GetBounds();
    const RectTransform* c = content();
    if (!c) return;
    Vector3 size = contentBounds_.size();
    Vector3 centre = contentBounds_.center;
    // Growing small content to the view's size lets the overshoot and normalized-position code
    // assume content that is at least as large as the view.
    AdjustBounds(viewBounds_, c->pivot(), size, centre);
    contentBounds_.SetSize(size);
    contentBounds_.center = centre;
}

// Returns the correction that brings the content back to the view's edges after a move by delta;
// zero when no gap opens. With a view from 0 to 100 and content from 0 to 300, delta 20 leaves a
// gap on the left and gives -20, while delta -250 puts the right edge at 50 and gives 50. Disabled
// axes give zero.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset = Vector2::zero();
    if (movementType_ == MovementType::Unrestricted) return offset;
    Vector2 lo(contentBounds_.min());
    Vector2 hi(contentBounds_.max());
    if (horizontal_) {
        lo.x += delta.x;
        hi.x += delta.x;
        const float maxOffset = viewBounds_.max().x - hi.x;
        const float minOffset = viewBounds_.min().x - lo.x;
        // The tolerance of 0.001 keeps rounding noise from counting as overshoot, which would keep
        // the elastic spring running.
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (vertical_) {
        lo.y += delta.y;
        hi.y += delta.y;
        const float maxOffset = viewBounds_.max().y - hi.y;
        const float minOffset = viewBounds_.min().y - lo.y;
        // The top edge is tested first here, as the left edge is for x, so if gaps existed on both
        // sides the content would align to the top.
        if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        } else if (minOffset < -0.001f) {
            offset.y = minOffset;
        }
    }
    return offset;
}

// Damps an overshoot so that it grows ever more slowly and stays below viewSize, with its sign
// kept. For an overshoot of 100 in a view of 100: (1 - 1 / 1.55) * 100, about 35.5.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    return (1.0f - (1.0f / ((Mathf::Abs(overStretching) * 0.55f / viewSize) + 1.0f))) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    // A disabled axis keeps its current value, so callers can compute both axes without checking.
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (position != current) {
        c->SetAnchoredPosition(position);
        // The move makes contentBounds_ stale, so it is refreshed here. An unchanged position
        // leaves the bounds as they were.
        UpdateBounds();
    }
}

// ---- dragging and scrolling

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData)) return;
    // Stops coasting content as soon as it is pressed, before any drag begins.
    velocity_ = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData) || !IsActive()) return;
    UpdateBounds();
    pointerStartLocalCursor_ = Vector2::zero();
    if (const RectTransform* view = viewRect())
        RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *view, eventData.position, eventData.pressEventCamera(), pointerStartLocalCursor_);
    // Cursor and content positions are both recorded at the start. OnDrag works from this pair
    // instead of adding up small steps, so errors do not accumulate.
    contentStartPosition_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData)) return;
    // The velocity is kept: LateUpdate built it up during the drag and now carries on with it.
    dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    // The start values are valid only after OnBeginDrag, which dragging_ stands for.
    if (!dragging_ || !LeftButton(eventData) || !IsActive()) return;
    const RectTransform* view = viewRect();
    Vector2 localCursor;
    if (!view || !RectTransformUtility::ScreenPointToLocalPointInRectangle(
                     *view, eventData.position, eventData.pressEventCamera(), localCursor))
        return;
    // CalculateOffset reads the cached bounds, which must match the anchored position used in the
    // call below.
    UpdateBounds();
    const Vector2 pointerDelta = localCursor - pointerStartLocalCursor_;
    Vector2 position = contentStartPosition_ + pointerDelta;
    // The offset that would put the content back into the view.
    const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // This puts the content exactly at the edge. Clamped movement stops there, and Unrestricted
    // always gets a zero offset.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        // Elastic movement gives part of the overshoot back. Pulled 100 past the left edge of a
        // view 100 wide, the offset is -100 and RubberDelta about -35.5, so the content ends 35.5
        // past the edge.
        if (offset.x != 0.0f) position.x = position.x - RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0.0f) position.y = position.y - RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!IsActive()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Wheel down is positive, while content moves up for a positive y.
    delta.y *= -1.0f;
    // With one axis enabled, the stronger wheel component drives it. On a vertical list a delta of
    // (5, -2) becomes (0, 5), so sideways scrolling works as well.
    if (vertical_ && !horizontal_) {
        if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Gives the spring in LateUpdate a longer smoothing time for this frame; LateUpdate clears it
    // at its end.
    if (eventData.IsScrolling()) scrolling_ = true;
    const Vector2 current = content()->anchoredPosition();
    Vector2 position = current + delta * scrollSensitivity_;
    // Elastic movement is not corrected here: the content may overshoot and LateUpdate springs it
    // back.
    if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - current);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// ---- the per-frame step

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const World* w = world();
    const float deltaTime = w ? static_cast<float>(w->time().unscaledDeltaTime()) : 0.0f;
    Vector2 offset = CalculateOffset(Vector2::zero());
    // Zero also covers a missing world. It skips the motion and protects the velocity division
    // below.
    if (deltaTime > 0.0f) {
        if (!dragging_ && (offset != Vector2::zero() || velocity_ != Vector2::zero())) {
            Vector2 position = c->anchoredPosition();
            // The axes are independent: one can spring back while the other still coasts.
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType_ == MovementType::Elastic && offset[axis] != 0.0f) {
                    // Spring back to the edge.
                    float speed = velocity_[axis];
                    const float smoothTime = scrolling_ ? elasticity_ * 3.0f : elasticity_;
                    const float current = c->anchoredPosition()[axis];
                    // The target, current plus offset, is the position where the edges meet.
                    // SmoothDamp updates speed, which is stored back so that the next frame
                    // continues smoothly.
                    position[axis] = Mathf::SmoothDamp(current, current + offset[axis], speed, smoothTime,
                                                       Mathf::Infinity, deltaTime);
                    // Drops the last crawl to zero; a tiny remaining velocity would otherwise keep
                    // this branch running.
                    if (Mathf::Abs(speed) < 1.0f) speed = 0.0f;
                    velocity_[axis] = speed;
                } else if (inertia_) {
                    // Raising the rate to deltaTime makes the decay independent of the frame rate.
                    // At a rate of 0.25, a velocity of 200 falls to 50 after one second, whether
                    // in one step or in two half-second steps of factor 0.5.
                    velocity_[axis] *= Mathf::Pow(decelerationRate_, deltaTime);
                    if (Mathf::Abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                    position[axis] += velocity_[axis] * deltaTime;
                } else {
                    velocity_[axis] = 0.0f;
                }
            }
            if (movementType_ == MovementType::Clamped) {
                // Measured from the position before this step, because contentBounds_ still
                // describes it. SetContentAnchoredPosition must come after.
                offset = CalculateOffset(position - c->anchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia_) {
            // prevPosition_ still holds the last recorded position, so this has to run before
            // UpdatePrevData below overwrites it.
            const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / deltaTime;
            // Blending smooths out single jerky frames: at 0.02 seconds per frame, the new
            // velocity counts for 20 percent.
            velocity_ = Vector2::Lerp(velocity_, newVelocity, deltaTime * 10.0f);
        }
    }
    // Listeners hear of changes to the view and to the content's size as well as of movement, and
    // nothing is raised while all three stay equal.
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        c->anchoredPosition() != prevPosition_) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(normalizedPosition());
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    scrolling_ = false;
}

void ScrollRect::UpdatePrevData() {
    const RectTransform* c = content();
    prevPosition_ = c ? c->anchoredPosition() : Vector2::zero();
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

// ---- normalized positions

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    const float contentSize = contentBounds_.size().x;
    const float viewSize = viewBounds_.size().x;
    // Nothing is hidden here, so the division below would be by zero or nearly so; the answer is
    // one of the two ends.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewBounds_.min().x > contentBounds_.min().x ? 1.0f : 0.0f;
    return (viewBounds_.min().x - contentBounds_.min().x) / (contentSize - viewSize);
}

// Same as the horizontal one, with 0 at the bottom and 1 at the top.
float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    const float contentSize = contentBounds_.size().y;
    const float viewSize = viewBounds_.size().y;
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewBounds_.min().y > contentBounds_.min().y ? 1.0f : 0.0f;
    return (viewBounds_.min().y - contentBounds_.min().y) / (contentSize - viewSize);
}

Vector2 ScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    RectTransform* c = content();
    if (!c) return;
    // How much larger the content is than the view, and where its min edge must go.
    const float hiddenLength = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // Inverse of the normalized getters: with a hidden length of 200 and the view starting at 0, a
    // value of 0.25 puts the content's minimum edge at -50.
    const float contentBoundsMinPosition = viewBounds_.min()[axis] - value * hiddenLength;
    const float newAnchored =
        c->anchoredPosition()[axis] + contentBoundsMinPosition - contentBounds_.min()[axis];
    Vector2 anchored = c->anchoredPosition();
    // Differences up to 0.01 are ignored, so a value passed back with small rounding errors
    // neither moves the content nor stops its motion.
    if (Mathf::Abs(anchored[axis] - newAnchored) > 0.01f) {
        anchored[axis] = newAnchored;
        // Set directly, not through SetContentAnchoredPosition, which would undo the change on an
        // axis whose scrolling is disabled.
        c->SetAnchoredPosition(anchored);
        // Otherwise inertia would carry the content away from the requested position.
        velocity_[axis] = 0.0f;
        UpdateBounds();
    }
}

// ---- scroll bars

bool ScrollRect::hScrollingNeeded() const { return contentBounds_.size().x > viewBounds_.size().x + 0.01f; }
// The margin of 0.01 keeps content that just fills the view from asking for a bar.
bool ScrollRect::vScrollingNeeded() const { return contentBounds_.size().y > viewBounds_.size().y + 0.01f; }

void ScrollRect::UpdateScrollbars(const Vector2& offset) {
    if (Scrollbar* h = horizontalScrollbar()) {
        const float contentSize = contentBounds_.size().x;
        // The handle shows the visible fraction: a view of 100 over content of 400 gives 0.25. An
        // overshoot of 20 shrinks it to 80 / 400 = 0.2. Empty content gives a full bar.
        h->SetSize(contentSize > 0.0f
                       ? Mathf::Clamp01((viewBounds_.size().x - Mathf::Abs(offset.x)) / contentSize)
                       : 1.0f);
        h->SetValue(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalScrollbar()) {
        const float contentSize = contentBounds_.size().y;
        v->SetSize(contentSize > 0.0f
                       ? Mathf::Clamp01((viewBounds_.size().y - Mathf::Abs(offset.y)) / contentSize)
                       : 1.0f);
        v->SetValue(verticalNormalizedPosition());
    }
}

void ScrollRect::UpdateScrollbarVisibility() {
    auto update = [](bool needed, bool axisEnabled, ScrollbarVisibility visibility, Scrollbar* bar) {
        if (!bar) return;
        SceneObject* o = bar->sceneObject();
        // A permanent bar follows the axis switch, while both automatic modes go by need alone.
        const bool show = visibility == ScrollbarVisibility::Permanent ? axisEnabled : needed;
        // This runs in each LateUpdate that has content, so SetActive is called just when the
        // state really changes.
        if (o->activeSelf() != show) o->SetActive(show);
    };
    update(vScrollingNeeded(), vertical_, verticalVisibility_, verticalScrollbar());
    update(hScrollingNeeded(), horizontal_, horizontalVisibility_, horizontalScrollbar());
}

void ScrollRect::SetLayoutHorizontal() {
    // Refreshed here too, because the decisions below depend on the flags and bar sizes and this
    // pass may run without a preceding Rebuild.
    UpdateCachedData();
    RectTransform* view = viewRect();
    if (!view) return;
    auto refresh = [&] {
        const Rect r = view->rect();
        viewBounds_ = Bounds(Vector3(r.center().x, r.center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
        // Plain bounds without the growth of UpdateBounds, which is enough for comparing sizes.
        contentBounds_ = GetBounds();
    };
    if (hSliderExpand_ || vSliderExpand_) {
        // Full size first, to see whether the content fits without bars.
        view->SetAnchorMin(Vector2::zero());
        view->SetAnchorMax(Vector2::one());
        view->SetSizeDelta(Vector2::zero());
        view->SetAnchoredPosition(Vector2::zero());
        // The content has to be laid out against the full-size view before its size says anything
        // about the need for bars.
        LayoutRebuilder::ForceRebuildLayoutImmediate(content());
        refresh();
    }
    if (vSliderExpand_ && vScrollingNeeded()) {
        // With anchors stretched from 0 to 1, a negative sizeDelta is the space given up. In a
        // parent 200 wide, a bar of 20 with spacing -3 leaves 183. The viewport's pivot decides
        // where the gap appears: at pivot x 0 it is on the right.
        view->SetSizeDelta({-(vSliderWidth_ + verticalSpacing_), view->sizeDelta().y});
        // A narrower view may reflow the content taller.
        LayoutRebuilder::ForceRebuildLayoutImmediate(content());
        refresh();
    }
    if (hSliderExpand_ && hScrollingNeeded()) {
        view->SetSizeDelta({view->sizeDelta().x, -(hSliderHeight_ + horizontalSpacing_)});
        // Just the view's height changed, so the bounds are read again without another content
        // rebuild.
        refresh();
    }
    // The horizontal bar may have made the vertical one necessary after all.
    if (vSliderExpand_ && vScrollingNeeded() && view->sizeDelta().x == 0.0f && view->sizeDelta().y < 0.0f)
        view->SetSizeDelta({-(vSliderWidth_ + verticalSpacing_), view->sizeDelta().y});
}

void ScrollRect::SetLayoutVertical() {
    UpdateScrollbarLayout();
    const RectTransform* view = viewRect();
    const Rect r = view ? view->rect() : Rect{};
    // Read again, since the last adjustment in SetLayoutHorizontal does not refresh the bounds.
    viewBounds_ = Bounds(Vector3(r.center().x, r.center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
    contentBounds_ = GetBounds();
}

void ScrollRect::UpdateScrollbarLayout() {
    // Each bar's length depends on the other bar, hence the crossed flags: the horizontal bar is
    // adjusted when the vertical one can take space from the viewport.
    if (vSliderExpand_ && horizontalScrollbar()) {
        RectTransform* h = horizontalScrollbar()->rectTransform();
        h->SetAnchorMin({0.0f, h->anchorMin().y});
        h->SetAnchorMax({1.0f, h->anchorMax().y});
        h->SetAnchoredPosition({0.0f, h->anchoredPosition().y});
        // Stretched across the full width, the bar is shortened by the vertical bar's width and
        // spacing, so the two do not overlap in the corner. With no vertical scrolling needed, it
        // runs the full width.
        h->SetSizeDelta({vScrollingNeeded() ? -(vSliderWidth_ + verticalSpacing_) : 0.0f, h->sizeDelta().y});
    }
    if (hSliderExpand_ && verticalScrollbar()) {
        RectTransform* v = verticalScrollbar()->rectTransform();
        v->SetAnchorMin({v->anchorMin().x, 0.0f});
        v->SetAnchorMax({v->anchorMax().x, 1.0f});
        v->SetAnchoredPosition({v->anchoredPosition().x, 0.0f});
        v->SetSizeDelta(
            {v->sizeDelta().x, hScrollingNeeded() ? -(hSliderHeight_ + horizontalSpacing_) : 0.0f});
    }
}

// ---- reflection
void ScrollRect::Reflect(ClassBuilder<ScrollRect>& c) {
    using ui_detail::kSetting;
    c.Doc("Moves a content rectangle inside a viewport with drags, the wheel, inertia and elastic edges.");
    c.Enum<MovementType>("MovementType")
        .Value("Unrestricted", MovementType::Unrestricted)
        .Value("Elastic", MovementType::Elastic)
        .Value("Clamped", MovementType::Clamped);
    c.Enum<ScrollbarVisibility>("ScrollbarVisibility")
        .Value("Permanent", ScrollbarVisibility::Permanent)
        .Value("AutoHide", ScrollbarVisibility::AutoHide)
        .Value("AutoHideAndExpandViewport", ScrollbarVisibility::AutoHideAndExpandViewport);
    // Setters are applied in registration order, so content comes before the scrollbars, whose
    // setters consult IsActive() and thus content_.
    c.Property(
         "content", +[](const ScrollRect& s) { return Handle<RectTransform>(s.content()); },
         +[](ScrollRect& s, Handle<RectTransform> h) { s.SetContent(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "viewport", +[](const ScrollRect& s) { return Handle<RectTransform>(s.viewport()); },
         +[](ScrollRect& s, Handle<RectTransform> h) { s.SetViewport(h.TryGet()); })
        .Usage(kSetting);
    c.Property("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal).Usage(kSetting);
    c.Property("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical).Usage(kSetting);
    c.Property("movementType", &ScrollRect::movementType, &ScrollRect::SetMovementType).Usage(kSetting);
    c.Property("elasticity", &ScrollRect::elasticity, &ScrollRect::SetElasticity).Usage(kSetting);
    c.Property("inertia", &ScrollRect::inertia, &ScrollRect::SetInertia).Usage(kSetting);
    c.Property("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::SetDecelerationRate)
        .Usage(kSetting);
    c.Property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::SetScrollSensitivity)
        .Usage(kSetting);
    c.Property(
         "horizontalScrollbar",
         +[](const ScrollRect& s) { return Handle<Scrollbar>(s.horizontalScrollbar()); },
         +[](ScrollRect& s, Handle<Scrollbar> h) { s.SetHorizontalScrollbar(h.TryGet()); })
        .Usage(kSetting);
    c.Property(
         "verticalScrollbar", +[](const ScrollRect& s) { return Handle<Scrollbar>(s.verticalScrollbar()); },
         +[](ScrollRect& s, Handle<Scrollbar> h) { s.SetVerticalScrollbar(h.TryGet()); })
        .Usage(kSetting);
    c.Property("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility,
               &ScrollRect::SetHorizontalScrollbarVisibility)
        .Usage(kSetting);
    c.Property("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility,
               &ScrollRect::SetVerticalScrollbarVisibility)
        .Usage(kSetting);
    c.Property("horizontalScrollbarSpacing", &ScrollRect::horizontalScrollbarSpacing,
               &ScrollRect::SetHorizontalScrollbarSpacing)
        .Usage(kSetting);
    c.Property("verticalScrollbarSpacing", &ScrollRect::verticalScrollbarSpacing,
               &ScrollRect::SetVerticalScrollbarSpacing)
        .Usage(kSetting);
    c.Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity);
    // The cast picks the Vector2 overload; SetNormalizedPosition also exists with a value and an
    // axis.
    c.Property("normalizedPosition", &ScrollRect::normalizedPosition,
               static_cast<void (ScrollRect::*)(const Vector2&)>(&ScrollRect::SetNormalizedPosition));
    c.Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
               &ScrollRect::SetHorizontalNormalizedPosition);
    c.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
               &ScrollRect::SetVerticalNormalizedPosition);
    c.Property("viewRect", &ScrollRect::viewRect);
    c.Property("dragging", &ScrollRect::dragging);
    c.Property(
        "onValueChanged", +[](ScrollRect& s) { return &s.onValueChanged; });
    c.Method("StopMovement", &ScrollRect::StopMovement);
    c.Method("Rebuild", &ScrollRect::Rebuild).Args({"executing"});
    c.Method("CalculateOffset", &ScrollRect::CalculateOffset).Args({"delta"});
}

}  // namespace tessary
