/*
 * Keeps the graphics under a mask informed of its state and filters raycasts by its rectangle. It
 * holds no list of those graphics: on enable and disable it walks the children and has each one
 * recalculate its masking, while MaskableGraphic reads MaskEnabled() when it counts its stencil
 * depth.
 */
#include "platform/ui/Mask.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/ui/MaskableGraphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const { return IsActive() && graphic() != nullptr; }

void Mask::SetShowMaskGraphic(bool value) {
    if (showMaskGraphic_ == value) return;
    showMaskGraphic_ = value;
    if (Graphic* g = graphic()) g->SetMaterialDirty();
}

bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const {
    // A mask that is off lets each point through, as does one without a RectTransform.
    if (!isActiveAndEnabled()) return true;
    const RectTransform* rt = rectTransform();
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

void Mask::NotifyBelow() {
    // Handles rather than raw pointers, because one graphic's callback may destroy another that is
    // still waiting in the list.
    std::vector<Handle<MaskableGraphic>> below;
    for (MaskableGraphic* g : GetComponentsInChildren<MaskableGraphic>(false)) below.emplace_back(g);
    for (const auto& h : below) {
        if (MaskableGraphic* g = h.TryGet()) detail::CallGuarded([g] { g->RecalculateMasking(); });
    }
}

// ---- reflection
void Mask::Reflect(ClassBuilder<Mask>& c) {
    using ui_detail::kSetting;
    c.Doc("Clips the graphics below it to the shape of its graphic.");
    c.Property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::SetShowMaskGraphic).Usage(kSetting);
    c.Property("graphic", &Mask::graphic);
    c.Method("MaskEnabled", &Mask::MaskEnabled);
}

}  // namespace tessary
