/*
 * Stores per-object layout overrides and turns each real change into a rebuild request. The
 * setters compare first, so writing the value already held queues nothing; a change goes on to
 * SetDirty, which hands the rectangle to LayoutRebuilder. Reflect registers the same getters and
 * setters, so an edit made through a property marks the layout just as a direct call does.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

void LayoutElement::SetIgnoreLayout(bool value) {
    if (ignoreLayout_ == value) return;
    ignoreLayout_ = value;
    SetDirty();
}

void LayoutElement::SetLayoutPriority(int value) {
    if (layoutPriority_ == value) return;
    layoutPriority_ = value;
    SetDirty();
}

// The size setters land here with a reference to their own field. The comparison is exact, so even
// the smallest difference counts as a change.
void LayoutElement::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    SetDirty();
}

// While the component is inactive a new value is only stored. Nothing is lost by that, because
// OnEnable marks the layout again.
void LayoutElement::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// The parent group must give the space back, although the element no longer counts as active.
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

// ---- reflection
void LayoutElement::Reflect(ClassBuilder<LayoutElement>& c) {
    using ui_detail::kSetting;
    c.Doc("Explicit layout sizes for its rectangle (-1: not set).");
    c.Property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout).Usage(kSetting);
    c.Property("minWidth", &LayoutElement::minWidth, &LayoutElement::SetMinWidth).Usage(kSetting);
    c.Property("minHeight", &LayoutElement::minHeight, &LayoutElement::SetMinHeight).Usage(kSetting);
    c.Property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth)
        .Usage(kSetting);
    c.Property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight)
        .Usage(kSetting);
    c.Property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth)
        .Usage(kSetting);
    c.Property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight)
        .Usage(kSetting);
    c.Property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority)
        .Usage(kSetting);
}

}  // namespace tessary
