#pragma once
// LayoutRebuilder: rebuilds the layout of one subtree (its layout root) in the canvas update.
//
// MarkLayoutForRebuild(rect) finds the layout root: walking up from rect's parent while the parent
// is a RectTransform with an enabled ILayoutGroup component, the highest such parent; when there
// is none, rect itself, and only if it has an enabled ILayoutController (otherwise nothing is
// queued). Only the subtree of the root is rebuilt, so the cost follows the dirty subtree.
//
// Rebuild(Layout) on a root R:
//   calculation (horizontal, then vertical): post-order over R's subtree, visiting a rect's
//     children only when the rect has an enabled ILayoutElement or any ILayoutGroup; each enabled
//     ILayoutElement of a rect is asked after its children.
//   control (horizontal, then vertical): pre-order, visiting a rect's children only when it has an
//     enabled ILayoutController; on each rect the ILayoutSelfControllers run before the others.
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/RectTransform.h"

namespace tessary {

class LayoutRebuilder : public ICanvasElement {
public:
    explicit LayoutRebuilder(RectTransform* root = nullptr);

    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the layout of rect's subtree now (rect is the root; no search upwards).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);

    void Rebuild(CanvasUpdate executing) override;
    Transform* elementTransform() const override;
    const Object* elementOwner() const override;

    RectTransform* root() const { return root_.TryGet(); }
    void Reset(RectTransform* root) { root_ = root; }

private:
    Handle<RectTransform> root_;
};

}  // namespace tessary
