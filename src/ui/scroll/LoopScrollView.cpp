/*
 * Centres one child of a content node at a time and can turn the children into an endless ring.
 * Init records the children twice: m_ItemObjIndexs keeps their child order, m_ItemObjs the current
 * order, which ShowItem rotates in loop mode. Clicks, swipes and index requests all end in
 * ShowItem, which moves the content and then calls Finish to highlight the item and report the
 * end. A position in the current order is therefore not a child index, and GetItemIndex and
 * GetRealIndex convert between them.
 */
#include "ui/scroll/LoopScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITweens.h"

namespace tessary {

RectTransform* LoopScrollView::contentRect() const { return m_ContentRect.TryGet(); }

SceneObject* LoopScrollView::ItemAt(int position) const {
    if (position < 0 || position >= itemCount()) return nullptr;
    RectTransform* rt = m_ItemObjs[position].TryGet();
    return rt ? rt->sceneObject() : nullptr;
}

float LoopScrollView::Coordinate(RectTransform* rt) const {
    if (!rt) return 0.0f;
    return m_ScrollType == ScrollType::Horizontal ? rt->anchoredPosition().x : rt->anchoredPosition().y;
}

void LoopScrollView::SetCoordinate(RectTransform* rt, float value) const {
    if (!rt) return;
    Vector2 p = rt->anchoredPosition();
    (m_ScrollType == ScrollType::Horizontal ? p.x : p.y) = value;
    rt->SetAnchoredPosition(p);
}

// Here index is a child index, looked up by ShowItem. Children without a RectTransform are
// skipped, yet the others keep their real child index.
void LoopScrollView::Init(int index) {
    m_IsCanDrag = true;
    m_IsDrag = false;
    Transform* content = m_Content.TryGet();
    m_ContentRect = content ? RectTransform::Of(content) : nullptr;
    if (content)
        for (int i = 0; i < content->childCount(); ++i) {
            RectTransform* item = RectTransform::Of(content->GetChild(i));
            if (!item) continue;
            m_ItemObjs.emplace_back(item);
            m_ItemObjIndexs.emplace_back(item, i);
        }
    mMoveTween.Kill(false);
    mScaleTween.Kill(false);
    ShowItem(index, true, false);
}

int LoopScrollView::ChildIndexOf(const RectTransform* item) const {
    for (const auto& [rt, child] : m_ItemObjIndexs)
        if (rt.TryGet() == item) return child;
    return -1;
}

int LoopScrollView::GetItemIndex(int child) const {
    for (int p = 0; p < itemCount(); ++p)
        if (ChildIndexOf(m_ItemObjs[p].TryGet()) == child) return p;
    return -1;
}

// Matches by object name, so among items with the same name the first in child order is returned.
// The result is also 0 when the position holds no item.
int LoopScrollView::GetRealIndex(int position) const {
    SceneObject* item = ItemAt(position);
    if (!item) return 0;
    for (const auto& [rt, child] : m_ItemObjIndexs)
        if (RectTransform* r = rt.TryGet(); r && r->sceneObject()->name() == item->name()) return child;
    return 0;
}

// Counts from 1: n = 3 looks for child 2 and finds its current position by name. If nothing
// matches, position 0 is shown.
void LoopScrollView::ShowIndex(int n) {
    int position = 0;
    for (const auto& [rt, child] : m_ItemObjIndexs) {
        RectTransform* r = rt.TryGet();
        if (!r || child != n - 1) continue;
        for (int p = 0; p < itemCount(); ++p)
            if (SceneObject* item = ItemAt(p); item && item->name() == r->sceneObject()->name()) {
                position = p;
                break;
            }
        break;
    }
    ShowItem(position, false, true);
}

// Centres the item at a position, or the one with that child index when isFindIndex is set. An
// unknown child becomes -1 and fails the range check below. m_CurrentItemIndex is set before the
// glide starts, so a swipe during the glide counts on from the item being approached.
void LoopScrollView::ShowItem(int index, bool isFindIndex, bool showTween) {
    const int count = itemCount();
    if (count == 0) return;
    if (isFindIndex) index = GetItemIndex(index);
    if (m_IsLoop) {
        // A ring with no more items than are shown at once has no spare item to move round, so it
        // stays as it is.
        if (m_ShowItemCount >= count) return;
        if (index == 0) {
            RectTransform* first = m_ItemObjs.front().TryGet();
            RectTransform* last = m_ItemObjs.back().TryGet();
            // With order A B C D and A wanted, D is placed one item width before A and the order
            // becomes D A B C, leaving A at position 1 with a neighbour on both sides. Vertical
            // coordinates grow upwards, hence the opposite sign.
            SetCoordinate(last, Coordinate(first) + (m_ScrollType == ScrollType::Horizontal ? -m_ItemWidth : m_ItemWidth));
            std::rotate(m_ItemObjs.begin(), m_ItemObjs.end() - 1, m_ItemObjs.end());
            m_CurrentItemIndex = 2;
            index = 1;
        } else if (index == count - 1) {
            RectTransform* first = m_ItemObjs.front().TryGet();
            RectTransform* last = m_ItemObjs.back().TryGet();
            // The mirrored case: with D wanted, A goes behind it, the order becomes B C D A, and D
            // sits at count - 2.
            SetCoordinate(first, Coordinate(last) + (m_ScrollType == ScrollType::Horizontal ? m_ItemWidth : -m_ItemWidth));
            std::rotate(m_ItemObjs.begin(), m_ItemObjs.begin() + 1, m_ItemObjs.end());
            --m_CurrentItemIndex;
            index = index - 1;
        }
    }
    if (index < 0 || index >= count) return;
    Unhighlight();
    RectTransform* content = m_ContentRect.TryGet();
    RectTransform* item = m_ItemObjs[index].TryGet();
    m_CurrentItemIndex = index;
    if (!content || !item) return;
    // Moving the content by the negated item coordinate brings the item to the content's zero
    // point.
    const float target = -Coordinate(item);
    mMoveTween.Kill(false);
    // A vertical list glides even when showTween is false; only a horizontal one can jump.
    if (m_ScrollType == ScrollType::Vertical || showTween) {
        const float speed = m_TweenMoveSpeed > 0.0f ? m_TweenMoveSpeed : 1.0f;
        // The distance still to travel divided by the speed: content at 0, item at 400 and speed
        // 500 take 0.8 seconds. A speed of zero or less is replaced by 1, which avoids dividing by
        // zero.
        const float duration = std::fabs(Coordinate(item) + Coordinate(content)) / speed;
        // The glide can complete after this component is gone, so the callback goes through a
        // handle.
        const Handle<LoopScrollView> self(this);
        mMoveTween = m_ScrollType == ScrollType::Horizontal ? TweenAnchorPosX(content, target, duration)
                                                            : TweenAnchorPosY(content, target, duration);
        mMoveTween.SetEase(Ease::OutSine).OnComplete([self, index] {
            if (LoopScrollView* view = self.TryGet()) view->Finish(index);
        });
        return;
    }
    SetCoordinate(content, target);
    Finish(index);
}

// Runs at the end of a glide or directly after a jump. Both listeners are told after the highlight
// has begun, and the script gets the position in the current order, which GetRealIndex turns into
// a child index.
void LoopScrollView::Finish(int position) {
    Highlight(position);
    ScrollEnd.Invoke(this);
    ScrollEndLua.Call(position);
}

void LoopScrollView::Highlight(int position) {
    if (!m_IsHighlightShow || position < 0 || position >= itemCount()) return;
    RectTransform* item = m_ItemObjs[position].TryGet();
    if (!item) return;
    // Remembered by object rather than position, since a later rotation may move the item before
    // Unhighlight resets it.
    mHighlighted = item;
    mScaleTween.Kill(false);
    mScaleTween = TweenScale(Handle<Transform>(item), m_HighlightScale, m_TweenScaleDuration);
}

void LoopScrollView::Unhighlight() {
    mScaleTween.Kill(false);
    // The scale returns to one at once, without a tween, before the next item is centred.
    if (RectTransform* item = mHighlighted.TryGet()) item->SetLocalScale(Vector3::one());
    mHighlighted = {};
}

void LoopScrollView::ShowItemDir(DragDirection dir) {
    m_DragDirection = dir;
    // A swipe left or up brings the next item. Outside loop mode a step past either end is
    // rejected by the range check in ShowItem.
    const bool next = dir == DragDirection::Left || dir == DragDirection::Up;
    ShowItem(m_CurrentItemIndex + (next ? 1 : -1), false, true);
}

void LoopScrollView::Drag() {
    const Vector3 pointer = Input::mousePosition();
    const double now = Time::time();
    // The first call of a drag only stores a starting sample, as a speed needs two.
    if (!m_IsDrag) {
        m_IsDrag = true;
        m_LastMousePosition = pointer;
        m_LastMouseDragTime = now;
        return;
    }
    const bool horizontal = m_ScrollType == ScrollType::Horizontal;
    const float delta = horizontal ? pointer.x - m_LastMousePosition.x : pointer.y - m_LastMousePosition.y;
    const double dt = now - m_LastMouseDragTime;
    const double speed = dt > 0.0 ? std::fabs(delta) / dt : 0.0;
    // Slow movement renews the sample, so the speed covers only the latest step: 30 units in 0.02
    // seconds count as 1500, however long the pointer crept before.
    if (speed < m_CanScrollSpeed || delta == 0.0f) {
        m_LastMousePosition = pointer;
        m_LastMouseDragTime = now;
        return;
    }
    if (!m_IsCanDrag) return;
    // Blocks further moves until OnEndDrag, so one drag moves at most one item.
    m_IsCanDrag = false;
    if (horizontal) ShowItemDir(delta > 0.0f ? DragDirection::Right : DragDirection::Left);
    else ShowItemDir(delta > 0.0f ? DragDirection::Up : DragDirection::Down);
}

void LoopScrollView::OnEndDrag() {
    m_IsCanDrag = true;
    m_IsDrag = false;
}

void LoopScrollView::OnClickItem(SceneObject* item) {
    if (!item) return;
    for (int p = 0; p < itemCount(); ++p)
        if (ItemAt(p) == item) {
            ShowItem(p, false, true);
            return;
        }
}

void LoopScrollView::OnDestroy() {
    // Stops both tweens, which act on other objects, and lets go of the script function.
    mMoveTween.Kill(false);
    mScaleTween.Kill(false);
    ScrollEndLua = {};
}

}  // namespace tessary
