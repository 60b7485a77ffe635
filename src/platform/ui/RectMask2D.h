#pragma once
// RectMask2D: clips the maskable graphics below it to its rectangle (intersected with the enabled
// RectMask2Ds above it), shrunk by padding (x left, y bottom, z right, w top). Clipping runs in the
// canvas update after the layout; the clip rect lives in the root canvas's local space. Raycasts
// outside the (padded) rectangle do not reach the graphics below.
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector4.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class MaskableGraphic;

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
    TESSARY_COMPONENT(RectMask2D, UIBehaviour)

public:
    RectMask2D() = default;

    static void Reflect(ClassBuilder<RectMask2D>& c);

    const Vector4& padding() const { return padding_; }
    void SetPadding(const Vector4& padding);
    Vector2 softness() const { return softness_; }
    void SetSoftness(const Vector2& softness) { softness_ = softness; }

    // Its rectangle in the root canvas's space (unpadded).
    Rect canvasRect() const;
    // The clip rect of the last clipping pass and whether it is valid (non-empty).
    const Rect& lastClipRect() const { return lastClipRect_; }
    bool lastClipValid() const { return lastClipValid_; }
    const std::vector<MaskableGraphic*>& clipTargets() const { return targets_; }

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;
    void AddClippable(MaskableGraphic& graphic);
    void RemoveClippable(MaskableGraphic& graphic);
    // Clips and culls the targets (the canvas update calls it).
    void PerformClipping();

    void OnTransformParentChanged() override { NotifyBelow(); }
    void OnCanvasHierarchyChanged() override { NotifyBelow(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void NotifyBelow();

    Vector4 padding_;
    Vector2 softness_;
    std::vector<MaskableGraphic*> targets_;
    Rect lastClipRect_;
    bool lastClipValid_ = false;
    bool forceClip_ = true;
};

}  // namespace tessary
