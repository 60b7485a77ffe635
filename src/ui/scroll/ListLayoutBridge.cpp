/*
 * Translates between a list's scroll axis and the layout group on its container. The constructor
 * looks the group up once and remembers its padding; the queries then read the live group, and
 * SetFiller writes padding back to it. A missing or destroyed group leads to neutral defaults
 * rather than errors.
 */
#include "ui/scroll/ListLayoutBridge.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

ListLayoutBridge::ListLayoutBridge(RectTransform* container, bool vertical) : mContainer(container), mVertical(vertical) {
    if (!container) return;
    if (LayoutGroup* group = container->sceneObject()->GetComponent<LayoutGroup>()) {
        mGroup = group;
        // Kept as the fixed base for SetFiller, so fillers replace one another instead of adding
        // up. With a top padding of 10, a filler of 200 gives 210 and a following filler of 150
        // gives 160.
        mBasePadding = group->padding();
    }
}

bool ListLayoutBridge::IsValid() const { return mGroup.TryGet() != nullptr; }

// A missing group also answers 0, so callers need IsValid to tell it from a row or column.
int ListLayoutBridge::GetLayoutType() const { return dynamic_cast<GridLayoutGroup*>(mGroup.TryGet()) ? 1 : 0; }

bool ListLayoutBridge::IsHorizontal() const {
    LayoutGroup* group = mGroup.TryGet();
    if (auto* grid = dynamic_cast<GridLayoutGroup*>(group)) return grid->startAxis() == GridLayoutGroup::Axis::Horizontal;
    return dynamic_cast<HorizontalLayoutGroup*>(group) != nullptr;
}

float ListLayoutBridge::GetSpacing() const {
    LayoutGroup* group = mGroup.TryGet();
    if (auto* grid = dynamic_cast<GridLayoutGroup*>(group)) return mVertical ? grid->spacing().y : grid->spacing().x;
    if (auto* stack = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(group)) return stack->spacing();
    return 0.0f;
}

float ListLayoutBridge::GetCrossSpacing() const {
    if (auto* grid = dynamic_cast<GridLayoutGroup*>(mGroup.TryGet())) return mVertical ? grid->spacing().x : grid->spacing().y;
    return 0.0f;
}

int ListLayoutBridge::ConstraintCount() const {
    if (auto* grid = dynamic_cast<GridLayoutGroup*>(mGroup.TryGet())) return grid->constraintCount();
    return 1;
}

float ListLayoutBridge::StartPadding() const {
    return static_cast<float>(mVertical ? mBasePadding.top : mBasePadding.left);
}

float ListLayoutBridge::EndPadding() const {
    return static_cast<float>(mVertical ? mBasePadding.bottom : mBasePadding.right);
}

void ListLayoutBridge::SetFiller(float first, float last) {
    LayoutGroup* group = mGroup.TryGet();
    if (!group) return;
    RectOffset padding = mBasePadding;
    // Padding is held in whole units, so each filler is rounded to the nearest one.
    const int a = static_cast<int>(std::lround(first)), b = static_cast<int>(std::lround(last));
    if (mVertical) {
        padding.top += a;
        padding.bottom += b;
    } else {
        padding.left += a;
        padding.right += b;
    }
    group->SetPadding(padding);
}

void ListLayoutBridge::UpdateLayout() {
    // Rebuilds at once, so item positions reflect the current padding without waiting for the next
    // layout pass.
    if (RectTransform* container = mContainer.TryGet(); container && mGroup.TryGet())
        LayoutRebuilder::ForceRebuildLayoutImmediate(container);
}

}  // namespace tessary
