/*
 * Couples one layer's position to a scroll view. Awake subscribes, but the listener stays idle
 * until Init raises isAwake and aligns the target at once.
 */
#include "ui/scroll/ScrollRectDiffSnap.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace tessary {

void ScrollRectDiffSnap::Awake() {
    isAwake = false;
    if (ScrollRect* scroll = scrollRect.TryGet()) {
        const Handle<ScrollRectDiffSnap> self(this);
        mListener = scroll->onValueChanged.AddListener([self](Vector2) {
            if (ScrollRectDiffSnap* snap = self.TryGet(); snap && snap->isAwake) snap->Apply();
        });
    }
}

void ScrollRectDiffSnap::Init() {
    isAwake = true;
    Apply();
}

void ScrollRectDiffSnap::Apply() {
    ScrollRect* scroll = scrollRect.TryGet();
    RectTransform* target = targetContent.TryGet();
    RectTransform* content = scroll ? scroll->content() : nullptr;
    // Computed afresh, never accumulated: content at (0, -200) with speedDifference 0.5 puts the
    // target at (0, -100), however often this runs.
    if (target && content) target->SetAnchoredPosition(content->anchoredPosition() * speedDifference);
}

void ScrollRectDiffSnap::OnDestroy() {
    // Removes by stored id, so other subscribers stay.
    if (ScrollRect* scroll = scrollRect.TryGet(); scroll && mListener) scroll->onValueChanged.RemoveListener(mListener);
    mListener = {};
}

}  // namespace tessary
