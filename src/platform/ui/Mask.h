#pragma once
// Mask: clips the graphics below it to the shape of the graphic on its object (stencil masking, kept
// as state: MaskableGraphic::stencilDepth). showMaskGraphic decides whether the mask's own graphic is
// drawn. Raycasts outside its rectangle do not reach the graphics below while it is enabled.
#include "platform/ui/Graphic.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Mask : public UIBehaviour, public ICanvasRaycastFilter {
    TESSARY_COMPONENT(Mask, UIBehaviour)

public:
    Mask() = default;

    static void Reflect(ClassBuilder<Mask>& c);

    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool value);
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    // Enabled, active and with a graphic.
    bool MaskEnabled() const;

    bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const override;

protected:
    void OnEnable() override { NotifyBelow(); }
    void OnDisable() override { NotifyBelow(); }

private:
    void NotifyBelow();

    bool showMaskGraphic_ = true;
};

}  // namespace tessary
