/*
 * Gathers the children a group lays out, keeps the group's totals per axis and writes child
 * positions; the placing itself is left to derived groups. CalculateLayoutInputHorizontal has to
 * come first in a pass, because it refills the child list. A derived group stores its sums with
 * SetLayoutInputForAxis, which the size getters then return, and can place children with
 * GetStartOffset and the SetChildAlongAxis helpers. Changes go through SetDirty, which marks the
 * layout at once or delays the mark while a pass is running.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/ComponentQueries.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

void LayoutGroup::SetPadding(const RectOffset& padding) { SetProperty(padding_, padding); }

void LayoutGroup::SetChildAlignment(TextAnchor alignment) { SetProperty(childAlignment_, alignment); }

// The list is cleared before the null check, so a group without a rectangle ends up with no
// children instead of old ones. It holds raw pointers that are refreshed only by the next call, so
// do not keep them across passes.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    const RectTransform* self = rectTransform();
    if (!self) return;
    for (int i = 0; i < self->childCount(); ++i) {
        RectTransform* child = RectTransform::Of(self->GetChild(i));
        if (!child || !child->sceneObject()->activeInHierarchy()) continue;
        // Two flags are needed to tell "no ignorer" from "all ignorers say ignore". With one
        // ignorer answering true and another false, counts becomes true and the child stays.
        bool hasIgnorer = false;
        bool counts = false;
        const SceneObject* o = child->sceneObject();
        for (std::size_t k = 0; k < o->componentCount(); ++k) {
            const Component* c = o->GetComponentAtIndex(k);
            if (c->IsDestroyed()) continue;
            if (const auto* ignorer = ui_detail::As<ILayoutIgnorer>(c)) {
                hasIgnorer = true;
                if (!ignorer->ignoreLayout()) counts = true;
            }
        }
        if (!hasIgnorer || counts) rectChildren_.push_back(child);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

// The anchor value is read as a 3 by 3 grid stored row by row: the remainder is the column, the
// quotient the row. Value 5 gives 5 % 3 = 2, so 1.0 on axis 0, and 5 / 3 = 1, so 0.5 on axis 1.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment_);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float requiredSpace = requiredSpaceWithoutPadding +
                                static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const RectTransform* self = rectTransform();
    const float availableSpace = self ? self->rect().size()[axis] : 0.0f;
    // Negative when the content does not fit, which moves the start back. With 100 available,
    // content 100, a padding sum of 20 and left 10, the surplus is -20; centred, the start is 10 -
    // 10 = 0.
    const float surplusSpace = availableSpace - requiredSpace;
    const float alignment = GetAlignmentOnAxis(axis);
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplusSpace * alignment;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) const {
    SetChildAlongAxisWithScale(child, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    SetChildAlongAxisWithScale(child, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos,
                                             float scaleFactor) const {
    // With both anchors on one point the child's size equals its sizeDelta, which is why sizeDelta
    // can serve as the size below.
    child.SetAnchorMin(Vector2::up());
    child.SetAnchorMax(Vector2::up());
    Vector2 anchored = child.anchoredPosition();
    anchored[axis] = axis == 0 ? pos + child.sizeDelta()[axis] * child.pivot()[axis] * scaleFactor
                               : -pos - child.sizeDelta()[axis] * (1.0f - child.pivot()[axis]) * scaleFactor;
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform& child, int axis, float pos, float size,
                                             float scaleFactor) const {
    child.SetAnchorMin(Vector2::up());
    child.SetAnchorMax(Vector2::up());
    // Only the component for this axis is replaced, so the horizontal and vertical passes keep
    // each other's sizes.
    Vector2 sizeDelta = child.sizeDelta();
    sizeDelta[axis] = size;
    child.SetSizeDelta(sizeDelta);
    Vector2 anchored = child.anchoredPosition();
    // Anchored y grows upwards while pos counts down from the top, hence the minus signs. For pos
    // 10, size 40, pivot 0.25 and scale 1, axis 0 gives 10 + 10 = 20 and axis 1 gives -10 - 30 =
    // -40.
    anchored[axis] = axis == 0 ? pos + size * child.pivot()[axis] * scaleFactor
                               : -pos - size * (1.0f - child.pivot()[axis]) * scaleFactor;
    child.SetAnchoredPosition(anchored);
}

bool LayoutGroup::isRootLayoutGroup() const {
    const Transform* parent = transform() ? transform()->parent() : nullptr;
    return !parent || !ui_detail::HasLive<ILayoutGroup>(parent->sceneObject());
}

// A nested group is laid out as part of the pass of the group above it, so it does not ask for
// another one when resized.
void LayoutGroup::OnRectTransformDimensionsChange() {
    if (isRootLayoutGroup()) SetDirty();
}

// Goes to the rebuilder directly, because SetDirty returns early for a group that is no longer
// active.
void LayoutGroup::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void LayoutGroup::SetDirty() {
    if (!IsActive()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this);
    // Placing children changes rectangles, which can lead back here in the middle of the pass.
    if (registry && registry->IsRebuildingLayout()) {
        registry->DelayLayoutMark(*rt);
    } else {
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

// ---- reflection
void LayoutGroup::Reflect(ClassBuilder<LayoutGroup>& c) {
    using ui_detail::kSetting;
    c.Doc("The base of the groups that place their children.");
    c.Property("padding", &LayoutGroup::padding, &LayoutGroup::SetPadding).Usage(kSetting);
    c.Property("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment)
        .Usage(kSetting);
    // Registered without setters, since the next calculation would overwrite the totals.
    c.Property("minWidth", &LayoutGroup::minWidth);
    c.Property("preferredWidth", &LayoutGroup::preferredWidth);
    c.Property("flexibleWidth", &LayoutGroup::flexibleWidth);
    c.Property("minHeight", &LayoutGroup::minHeight);
    c.Property("preferredHeight", &LayoutGroup::preferredHeight);
    c.Property("flexibleHeight", &LayoutGroup::flexibleHeight);
    c.Method("CalculateLayoutInputHorizontal", &LayoutGroup::CalculateLayoutInputHorizontal);
    c.Method("CalculateLayoutInputVertical", &LayoutGroup::CalculateLayoutInputVertical);
    c.Method("SetLayoutHorizontal", &LayoutGroup::SetLayoutHorizontal);
    c.Method("SetLayoutVertical", &LayoutGroup::SetLayoutVertical);
}

}  // namespace tessary
