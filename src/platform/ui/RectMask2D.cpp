/*
 * Computes a clip rectangle in root-canvas space and hands it to the graphics registered as
 * targets. Graphics register themselves: NotifyBelow makes those below search for their mask
 * again, and they call AddClippable or RemoveClippable in return. While enabled, the mask is
 * listed with the CanvasUpdateRegistry as a clipper. PerformClipping intersects this mask with the
 * ones above it, and forceClip_ makes the next pass resend the rect even if it has not changed.
 */
#include "platform/ui/RectMask2D.h"

#include <algorithm>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/MaskableGraphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// Starts at the component's own object and takes the nearest enabled canvas, then that canvas's
// root. Null when there is none.
const Canvas* RootCanvasOf(const Component& c) {
    for (const Transform* t = c.transform(); t; t = t->parent()) {
        if (const Canvas* canvas = t->sceneObject()->GetComponent<Canvas>();
            canvas && canvas->isActiveAndEnabled())
            return canvas->rootCanvas();
    }
    return nullptr;
}

}  // namespace

void RectMask2D::OnEnable() {
    if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this)) registry->AddClipper(*this);
    forceClip_ = true;
    NotifyBelow();
}

void RectMask2D::OnDisable() {
    if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this)) registry->RemoveClipper(*this);
    // Works on a copy held by handles, because culling a graphic invokes its listeners, which may
    // change targets_ or destroy other targets.
    std::vector<Handle<MaskableGraphic>> targets(targets_.begin(), targets_.end());
    for (const auto& h : targets) {
        if (MaskableGraphic* g = h.TryGet()) {
            g->SetClipRect({}, false);
            g->Cull({}, true);  // nothing clips it any more: shown again
        }
    }
    targets_.clear();
    NotifyBelow();
}

void RectMask2D::SetPadding(const Vector4& padding) {
    padding_ = padding;
    forceClip_ = true;
}

void RectMask2D::NotifyBelow() {
    // Each graphic may run callbacks while it looks for its mask again, so the list holds handles
    // and skips those already gone.
    std::vector<Handle<MaskableGraphic>> below;
    for (MaskableGraphic* g : GetComponentsInChildren<MaskableGraphic>(false)) below.emplace_back(g);
    for (const auto& h : below) {
        if (MaskableGraphic* g = h.TryGet()) detail::CallGuarded([g] { g->RecalculateClipping(); });
    }
}

void RectMask2D::AddClippable(MaskableGraphic& graphic) {
    if (std::find(targets_.begin(), targets_.end(), &graphic) != targets_.end()) return;
    targets_.push_back(&graphic);
    // A new target has not received the clip rect yet, and the rect itself may be unchanged, so
    // the next pass must send it regardless.
    forceClip_ = true;
}

void RectMask2D::RemoveClippable(MaskableGraphic& graphic) {
    // Takes the clip rect off the graphic but leaves its cull state alone;
    // MaskableGraphic::UpdateClipParent resets that after this call.
    graphic.SetClipRect({}, false);
    targets_.erase(std::remove(targets_.begin(), targets_.end(), &graphic), targets_.end());
    forceClip_ = true;
}

Rect RectMask2D::canvasRect() const {
    const RectTransform* rt = rectTransform();
    const Canvas* root = RootCanvasOf(*this);
    // An empty rect when there is no RectTransform or no enabled canvas above.
    if (!rt || !root) return {};
    const auto world = rt->GetWorldCorners();
    const Transform* ct = root->transform();
    // Corners 0 and 2 are bottom-left and top-right, which is enough for a rectangle lying
    // parallel to the canvas axes.
    const Vector3 lo = ct->InverseTransformPoint(world[0]);
    const Vector3 hi = ct->InverseTransformPoint(world[2]);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return true;
    const RectTransform* rt = rectTransform();
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera, padding_);
}

void RectMask2D::PerformClipping() {
    const Canvas* root = RootCanvasOf(*this);
    if (!root) return;
    // The masks that clip: this one and the enabled ones above it, up to a sorting-override canvas.
    float xMin = Mathf::NegativeInfinity, yMin = Mathf::NegativeInfinity;
    float xMax = Mathf::Infinity, yMax = Mathf::Infinity;
    for (const Transform* t = transform(); t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        if (const RectMask2D* m = o->GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) {
            const Rect r = m->canvasRect();
            // Each mask is shrunk by its own padding before intersecting. A mask from 0 to 100
            // with left padding 10, under one from 50 to 200, clips from 50 to 100.
            xMin = Mathf::Max(xMin, r.xMin() + m->padding_.x);
            yMin = Mathf::Max(yMin, r.yMin() + m->padding_.y);
            xMax = Mathf::Min(xMax, r.xMax() - m->padding_.z);
            yMax = Mathf::Min(yMax, r.yMax() - m->padding_.w);
        }
        // Checked after the mask on the same object, so that mask still counts. FindClipper in
        // MaskableGraphic uses the same order.
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting())
            break;
    }
    // Strict comparison: masks that merely touch leave no area, so the result is invalid and the
    // targets are culled.
    bool valid = xMax > xMin && yMax > yMin;
    Rect clip = valid ? Rect::MinMaxRect(xMin, yMin, xMax, yMax) : Rect{};
    // A mask entirely off a screen-space root canvas shows nothing.
    if (valid && root->renderMode() != RenderMode::WorldSpace) {
        const RectTransform* rootRect = root->rectTransform();
        if (rootRect && !clip.Overlaps(rootRect->rect(), true)) {
            clip = {};
            valid = false;
        }
    }
    // Must be worked out before the last values are overwritten below.
    const bool changed = clip != lastClipRect_ || valid != lastClipValid_;
    // Copied for the same reason as in OnDisable: Cull can run listeners that alter targets_.
    std::vector<Handle<MaskableGraphic>> targets(targets_.begin(), targets_.end());
    for (const auto& h : targets) {
        MaskableGraphic* g = h.TryGet();
        if (!g) continue;
        if (changed || forceClip_) g->SetClipRect(clip, valid);
        // Runs on every pass, even with an unchanged clip rect, because the graphic itself may
        // have moved in or out of it.
        g->Cull(clip, valid);
    }
    lastClipRect_ = clip;
    lastClipValid_ = valid;
    forceClip_ = false;
}

// ---- reflection
void RectMask2D::Reflect(ClassBuilder<RectMask2D>& c) {
    using ui_detail::kSetting;
    c.Doc("Clips the maskable graphics below it to its rectangle.");
    c.Property("padding", &RectMask2D::padding, &RectMask2D::SetPadding).Usage(kSetting);
    c.Property("softness", &RectMask2D::softness, &RectMask2D::SetSoftness).Usage(kSetting);
    c.Property("canvasRect", &RectMask2D::canvasRect);
    c.Method("PerformClipping", &RectMask2D::PerformClipping);
}

}  // namespace tessary
