/*
 * Finds the layout root for a changed rectangle, queues it, and later runs four walks over its
 * subtree. Widths are calculated and assigned before heights are calculated, so an element whose
 * height depends on its width, such as wrapped text, can use the assigned width. Swapping these
 * steps would compute heights from old widths.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/ComponentQueries.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/scene/CallbackGuard.h"

namespace tessary {
namespace {

using ui_detail::ForEachLive;
using ui_detail::HasAny;
using ui_detail::HasLive;

template <class Action>
void PerformLayoutCalculation(RectTransform* rect, Action action) {
    if (!rect) return;
    SceneObject* object = rect->sceneObject();
    // Without layout elements or groups here, deeper controllers are roots of their own.
    if (!HasLive<ILayoutElement>(object) && !HasAny<ILayoutGroup>(object)) return;
    // Children first: a parent's sizes are computed from its children's.
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutCalculation(RectTransform::Of(rect->GetChild(i)), action);
    ForEachLive<ILayoutElement>(object, [&](ILayoutElement& e, Component&) {
        detail::CallGuarded([&] { action(e); });
        return true;
    });
}

template <class Action>
void PerformLayoutControl(RectTransform* rect, Action action) {
    if (!rect) return;
    SceneObject* object = rect->sceneObject();
    // This also ends the descent: a group below such a rect is not reached from this root and
    // needs a mark of its own.
    if (!HasLive<ILayoutController>(object)) return;
    // Parents first: children are placed inside their parent's final size. Controllers of the
    // object's own rectangle run before the ones placing children.
    ForEachLive<ILayoutController>(object, [&](ILayoutController& c, Component& component) {
        if (ui_detail::As<ILayoutSelfController>(&component)) detail::CallGuarded([&] { action(c); });
        return true;
    });
    ForEachLive<ILayoutController>(object, [&](ILayoutController& c, Component& component) {
        if (!ui_detail::As<ILayoutSelfController>(&component)) detail::CallGuarded([&] { action(c); });
        return true;
    });
    for (int i = 0; i < rect->childCount(); ++i)
        PerformLayoutControl(RectTransform::Of(rect->GetChild(i)), action);
}

}  // namespace

LayoutRebuilder::LayoutRebuilder(RectTransform* root) : root_(root) {}

Transform* LayoutRebuilder::elementTransform() const { return root_.TryGet(); }

const Object* LayoutRebuilder::elementOwner() const { return root_.TryGet(); }

void LayoutRebuilder::Rebuild(CanvasUpdate executing) {
    if (executing != CanvasUpdate::Layout) return;
    RectTransform* root = root_.TryGet();
    if (!root) return;
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    // The handle is resolved again before each walk, because callbacks in the previous one may
    // have destroyed the root. The walks return at once on null.
    PerformLayoutControl(root_.TryGet(), [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    PerformLayoutCalculation(root_.TryGet(), [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    PerformLayoutControl(root_.TryGet(), [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->IsDestroyed() || !rect->world()) return;
    RectTransform* layoutRoot = rect;
    // For a label in a row in a column, both with enabled groups, under a plain panel, the walk
    // passes the row and the column and stops at the panel, so the column becomes the root.
    for (RectTransform* parent = RectTransform::Of(rect->parent()); parent;
         parent = RectTransform::Of(parent->parent())) {
        if (!HasLive<ILayoutGroup>(parent->sceneObject())) break;
        layoutRoot = parent;
    }
    // With no group above and no enabled controller here, the control walk would return at its
    // first check, so there is nothing to queue.
    if (layoutRoot == rect && !HasLive<ILayoutController>(rect->sceneObject())) return;
    CanvasUpdateRegistry::For(*rect->world()).MarkLayoutRootForRebuild(*layoutRoot);
}

// Works on a temporary rebuilder and leaves the registry alone, so a mark already queued for this
// rect stays queued.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect || rect->IsDestroyed()) return;
    LayoutRebuilder rebuilder(rect);
    rebuilder.Rebuild(CanvasUpdate::Layout);
}

}  // namespace tessary
