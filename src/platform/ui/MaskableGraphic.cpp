/*
 * Ties a graphic to the RectMask2D that clips it and tracks whether it is culled. Changes to
 * activity, parent, canvas or maskable lead to UpdateClipParent, which moves the graphic from the
 * old mask's target list to the new one's. The mask then calls SetClipRect and Cull during its
 * clipping pass. Stencil masks are separate: their depth is counted on demand by walking up the
 * parents.
 */
#include "platform/ui/MaskableGraphic.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// The clipping mask of a graphic: the first enabled RectMask2D strictly above it, unless a canvas
// with overrideSorting lies between.
RectMask2D* FindClipper(const MaskableGraphic& graphic) {
    const Transform* self = graphic.transform();
    if (!self) return nullptr;
    for (const Transform* t = self->parent(); t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        // The mask is tested before the canvas, so a mask on the same object as a sorting-override
        // canvas still clips the graphic.
        if (RectMask2D* mask = o->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled()) return mask;
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting())
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void MaskableGraphic::OnEnable() {
    Graphic::OnEnable();
    UpdateClipParent();
}

void MaskableGraphic::OnDisable() {
    Graphic::OnDisable();
    UpdateClipParent();
}

void MaskableGraphic::OnTransformParentChanged() {
    Graphic::OnTransformParentChanged();
    if (IsActive()) UpdateClipParent();
}

void MaskableGraphic::OnCanvasHierarchyChanged() {
    Graphic::OnCanvasHierarchyChanged();
    if (IsActive()) UpdateClipParent();
}

void MaskableGraphic::SetMaskable(bool value) {
    if (maskable_ == value) return;
    maskable_ = value;
    UpdateClipParent();
    SetMaterialDirty();
}

bool MaskableGraphic::isMaskingGraphic() const {
    const Mask* mask = GetComponent<Mask>();
    return mask && mask->MaskEnabled();
}

int MaskableGraphic::stencilDepth() const {
    if (!maskable_ || !transform()) return 0;
    int depth = 0;
    // Starts at the parent, so a Mask on the graphic's own object does not count towards its
    // depth.
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        const Mask* mask = t->sceneObject()->GetComponent<Mask>();
        // MaskEnabled() has to come first: it guarantees that graphic() is not null.
        if (mask && mask->MaskEnabled() && mask->graphic()->IsActive()) ++depth;
    }
    return depth;
}

void MaskableGraphic::RecalculateClipping() { UpdateClipParent(); }

RectMask2D* MaskableGraphic::parentMask() const { return parentMask_.TryGet(); }

void MaskableGraphic::UpdateClipParent() {
    // A graphic that is inactive or not maskable gets no clipper and so leaves its current mask's
    // list.
    RectMask2D* next = maskable_ && IsActive() ? FindClipper(*this) : nullptr;
    RectMask2D* current = parentMask_.TryGet();
    // Also taken when the mask is unchanged but inactive. UpdateCull(false) then shows the graphic
    // again, since that mask will no longer decide it.
    if (current && (next != current || !current->IsActive())) {
        current->RemoveClippable(*this);
        UpdateCull(false);
    }
    // Runs even when the mask is the same; AddClippable ignores a graphic it already holds.
    if (next && next->IsActive()) next->AddClippable(*this);
    parentMask_ = next;
}

Rect MaskableGraphic::rootCanvasRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    auto corners = rt->GetWorldCorners();
    // Without a canvas the bounds stay in world space.
    if (const Canvas* c = canvas()) {
        const Matrix4x4& m = c->rootCanvas()->transform()->worldToLocalMatrix();
        for (Vector3& corner : corners) corner = m.MultiplyPoint3x4(corner);
    }
    // Takes the smallest and largest x and y of all four corners, so a rotated graphic still gets
    // an axis-aligned box around it.
    Vector2 lo(corners[0]);
    Vector2 hi(corners[0]);
    for (int i = 1; i < 4; ++i) {
        lo = Vector2::Min(lo, Vector2(corners[static_cast<std::size_t>(i)]));
        hi = Vector2::Max(hi, Vector2(corners[static_cast<std::size_t>(i)]));
    }
    return Rect(lo, hi - lo);
}

void MaskableGraphic::Cull(const Rect& clipRect, bool validRect) {
    // An invalid clip rect culls the graphic without looking at its bounds.
    UpdateCull(!validRect || !clipRect.Overlaps(rootCanvasRect(), true));
}

void MaskableGraphic::UpdateCull(bool cull) {
    if (this->cull() == cull) return;
    // Stored before the event, so listeners that read cull() see the new state.
    SetCull(cull);
    onCullStateChanged.Invoke(cull);
    // Changes made while hidden were not rebuilt: queue them now.
    if (!cull && (vertsDirty_ || materialDirty_)) {
        if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this))
            registry->RegisterCanvasElementForGraphicRebuild(*this);
    }
}

void MaskableGraphic::SetClipRect(const Rect& clipRect, bool validRect) {
    hasClipRect_ = validRect;
    clipRect_ = validRect ? clipRect : Rect{};
}

// ---- reflection
void MaskableGraphic::Reflect(ClassBuilder<MaskableGraphic>& c) {
    using ui_detail::kSetting;
    c.Doc("A graphic that masks can clip.");
    c.Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable).Usage(kSetting);
    c.Property("isMaskingGraphic", &MaskableGraphic::isMaskingGraphic);
    c.Method("RecalculateClipping", &MaskableGraphic::RecalculateClipping);
    c.Method("RecalculateMasking", &MaskableGraphic::RecalculateMasking);
}

}  // namespace tessary
