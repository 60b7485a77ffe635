/*
 * Fits a rectangle to its own layout size, one axis at a time. A change of mode only marks the
 * layout dirty; the size itself is written when the layout pass calls the SetLayout methods, which
 * both end in HandleSelfFittingAlongAxis. Setting an unchanged mode does nothing, which avoids a
 * needless rebuild.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (horizontalFit_ == mode) return;
    horizontalFit_ = mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (verticalFit_ == mode) return;
    verticalFit_ = mode;
    SetDirty();
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
    const FitMode fitting = axis == 0 ? horizontalFit_ : verticalFit_;
    RectTransform* rt = rectTransform();
    if (fitting == FitMode::Unconstrained || !rt) return;
    // Axis 0 is horizontal and 1 vertical. Unconstrained has already returned, so whatever is not
    // MinSize here is PreferredSize.
    const auto a = static_cast<RectTransform::Axis>(axis);
    if (fitting == FitMode::MinSize) {
        rt->SetSizeWithCurrentAnchors(a, LayoutUtility::GetMinSize(rt, axis));
    } else {
        rt->SetSizeWithCurrentAnchors(a, LayoutUtility::GetPreferredSize(rt, axis));
    }
}

void ContentSizeFitter::SetDirty() {
    if (!IsActive()) return;
    // During the layout pass this finds the root that is being rebuilt already (a no-op), or queues
    // a new root that still runs in the same pass.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Marks the layout directly instead of through SetDirty, whose IsActive check could drop the mark
// while the component is being disabled.
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// ---- reflection
void ContentSizeFitter::Reflect(ClassBuilder<ContentSizeFitter>& c) {
    using ui_detail::kSetting;
    c.Doc("Sizes its own rectangle to the layout min or preferred size.");
    c.Enum<FitMode>("FitMode")
        .Value("Unconstrained", FitMode::Unconstrained)
        .Value("MinSize", FitMode::MinSize)
        .Value("PreferredSize", FitMode::PreferredSize);
    c.Property("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Usage(kSetting);
    c.Property("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::SetVerticalFit)
        .Usage(kSetting);
    c.Method("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal);
    c.Method("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical);
}

}  // namespace tessary
