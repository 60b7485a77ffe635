#pragma once
// MaskableGraphic: a graphic that masks can clip.
//
// Rectangular clipping: the nearest enabled RectMask2D above the graphic (not on its own object; none
// across a canvas with overrideSorting) clips it. Each canvas update the mask passes its clip rect
// (in root-canvas space) and culls the graphic when its root-canvas bounds do not overlap the clip
// rect: culled graphics are not rebuilt, not drawn and not hit by raycasts. onCullStateChanged is
// invoked with the new state whenever it changes.
//
// Stencil masks (Mask): stencilDepth() counts the enabled masks with an active graphic above the
// graphic; a graphic carrying a Mask is the masking graphic of its subtree.
#include "platform/math/Rect.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"

namespace tessary {

template <class T>
class ClassBuilder;

class RectMask2D;

class MaskableGraphic : public Graphic {
    TESSARY_COMPONENT(MaskableGraphic, Graphic)

public:
    MaskableGraphic() = default;

    static void Reflect(ClassBuilder<MaskableGraphic>& c);

    bool maskable() const { return maskable_; }
    void SetMaskable(bool value);
    bool isMaskingGraphic() const;
    int stencilDepth() const;

    Event<bool> onCullStateChanged;

    // Called by the clipping mask.
    void Cull(const Rect& clipRect, bool validRect);
    void SetClipRect(const Rect& clipRect, bool validRect);
    bool hasClipRect() const { return hasClipRect_; }
    const Rect& clipRect() const { return clipRect_; }
    RectMask2D* parentMask() const;
    // The graphic's bounds in the space of its root canvas.
    Rect rootCanvasRect() const;

    // Re-finds the clipping mask (sent when masks above are enabled or disabled).
    void RecalculateClipping();
    void RecalculateMasking() { SetMaterialDirty(); }

    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateClipParent();
    void UpdateCull(bool cull);

    bool maskable_ = true;
    Handle<RectMask2D> parentMask_;
    bool hasClipRect_ = false;
    Rect clipRect_;
};

}  // namespace tessary
