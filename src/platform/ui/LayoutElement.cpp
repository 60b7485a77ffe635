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

void LayoutElement::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    SetDirty();
}

void LayoutElement::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// The parent group must give the space back, although the element no longer counts as active.
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void LayoutElement::CopyFrom(const Component& source, const CloneMap& map) {
    UIBehaviour::CopyFrom(source, map);
    if (&source.Type() != &Type()) return;
    const auto& o = static_cast<const LayoutElement&>(source);
    ignoreLayout_ = o.ignoreLayout_;
    minWidth_ = o.minWidth_;
    minHeight_ = o.minHeight_;
    preferredWidth_ = o.preferredWidth_;
    preferredHeight_ = o.preferredHeight_;
    flexibleWidth_ = o.flexibleWidth_;
    flexibleHeight_ = o.flexibleHeight_;
    layoutPriority_ = o.layoutPriority_;
}

// ---- reflection
void LayoutElement::Reflect(ClassBuilder<LayoutElement>& c) {
    using ui_detail::kSaved;
    c.Doc("Explicit layout sizes for its rectangle (-1: not set).");
    c.Property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout).Usage(kSaved);
    c.Property("minWidth", &LayoutElement::minWidth, &LayoutElement::SetMinWidth).Usage(kSaved);
    c.Property("minHeight", &LayoutElement::minHeight, &LayoutElement::SetMinHeight).Usage(kSaved);
    c.Property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth)
        .Usage(kSaved);
    c.Property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight)
        .Usage(kSaved);
    c.Property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth)
        .Usage(kSaved);
    c.Property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight)
        .Usage(kSaved);
    c.Property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority)
        .Usage(kSaved);
}

}  // namespace tessary
