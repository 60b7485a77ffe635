/*
 * Resolves the settings of nested canvases through the parent chain, places a root canvas in front
 * of its camera or over the screen, and keeps the graphics registered with each canvas. Enabling,
 * a new parent and the setters that affect placement lead to UpdateRootRect, which does nothing
 * for a nested or disabled canvas. Enabling, disabling and a new parent also notify the behaviours
 * below. Graphics carry their own slot in the list, so registering and unregistering need no
 * search, and UpdateDepths numbers them by walking the hierarchy.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// Exact on purpose: it is used for the local scale, which does not pass through a parent, so even
// a tiny change of scale gets written.
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Both anchors get the same point, which makes sizeDelta the full size of the rectangle. Values
// that already match are not written, so calling this for an unchanged canvas dirties nothing.
void SetIfChanged(RectTransform& rt, const Vector2& anchor, const Vector2& pivot, const Vector2& size) {
    if (!rt.anchorMin().Equals(anchor)) rt.SetAnchorMin(anchor);
    if (!rt.anchorMax().Equals(anchor)) rt.SetAnchorMax(anchor);
    if (!rt.pivot().Equals(pivot)) rt.SetPivot(pivot);
    if (!rt.sizeDelta().Equals(size)) rt.SetSizeDelta(size);
}

}  // namespace

// ---- lifecycle

void Canvas::OnEnable() {
    if (World* w = world()) CanvasUpdateRegistry::For(*w).AddCanvas(*this);
    UpdateRootRect();
    NotifyHierarchy();
}

// The rectangle keeps its last values; only the registration ends and the behaviours below are
// told.
void Canvas::OnDisable() {
    if (World* w = world()) CanvasUpdateRegistry::For(*w).RemoveCanvas(*this);
    NotifyHierarchy();
}

void Canvas::OnTransformParentChanged() {
    if (!isActiveAndEnabled()) return;
    UpdateRootRect();
    NotifyHierarchy();
}

void Canvas::NotifyHierarchy() {
    // The handles are collected before the first callback because a callback may destroy
    // behaviours or change the hierarchy. TryGet then skips those that are gone.
    std::vector<Handle<UIBehaviour>> behaviours;
    for (UIBehaviour* b : GetComponentsInChildren<UIBehaviour>(false)) behaviours.emplace_back(b);
    for (const auto& h : behaviours) {
        if (UIBehaviour* b = h.TryGet()) detail::CallGuarded([b] { b->OnCanvasHierarchyChanged(); });
    }
}

// ---- settings

RenderMode Canvas::renderMode() const {
    const Canvas* root = rootCanvas();
    // The topmost canvas finds itself as root and returns its own field, so the recursion is one
    // call deep. The other getters that ask the root work the same way.
    return root == this ? renderMode_ : root->renderMode();
}

void Canvas::SetRenderMode(RenderMode mode) {
    // A nested canvas stores the value too, but renderMode() keeps returning the root's until this
    // canvas becomes a root itself.
    renderMode_ = mode;
    UpdateRootRect();
}

Camera* Canvas::worldCamera() const {
    const Canvas* root = rootCanvas();
    return root == this ? worldCamera_.TryGet() : root->worldCamera();
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = camera;
    UpdateRootRect();
}

void Canvas::SetPlaneDistance(float distance) {
    planeDistance_ = distance;
    UpdateRootRect();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::SetScaleFactor(float factor) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // rejected as well. UpdateRootRect divides by the factor and relies on this check.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        Log::Error(Format("Canvas '{0}': scale factor {1} must be positive", name(), factor));
        return;
    }
    scaleFactor_ = factor;
    UpdateRootRect();
}

float Canvas::referencePixelsPerUnit() const {
    const Canvas* root = rootCanvas();
    return root == this ? referencePixelsPerUnit_ : root->referencePixelsPerUnit();
}

// No rectangle update here, since UpdateRootRect does not use this value.
void Canvas::SetReferencePixelsPerUnit(float pixelsPerUnit) { referencePixelsPerUnit_ = pixelsPerUnit; }

int Canvas::sortingOrder() const {
    // Climbs one parent at a time instead of jumping to the root, so the nearest overriding
    // ancestor decides. Under a root with order 0 and an overriding canvas with order 5, a plain
    // nested canvas returns 5.
    if (overrideSorting_) return sortingOrder_;
    const Canvas* parent = parentCanvas();
    return parent ? parent->sortingOrder() : sortingOrder_;
}

bool Canvas::pixelPerfect() const {
    const Canvas* root = rootCanvas();
    return root == this ? pixelPerfect_ : root->pixelPerfect();
}

// ---- hierarchy

Canvas* Canvas::parentCanvas() const {
    // The walk starts at the parent, so a canvas does not find itself. A disabled canvas on the
    // way is passed over and the search goes on above it.
    for (const Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent()) {
        if (Canvas* c = t->sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    while (Canvas* parent = root->parentCanvas()) root = parent;
    return const_cast<Canvas*>(root);
}

int Canvas::renderOrder() const {
    World* w = world();
    if (!w || !isActiveAndEnabled() || !isRootCanvas()) return -1;
    int order = 0;
    // The registry's list can hold nested canvases too, and only roots are counted. With root A,
    // nested B and root C in that order, C gets 1.
    for (Canvas* c : CanvasUpdateRegistry::For(*w).canvases()) {
        if (c == this) return order;
        if (c->isRootCanvas()) ++order;
    }
    return -1;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->pixelRect();
    if (renderMode_ == RenderMode::ScreenSpaceCamera) {
        // A camera canvas whose camera is unset or destroyed falls through to the screen size,
        // matching the choice made in UpdateRootRect.
        if (const Camera* camera = worldCamera_.TryGet()) return camera->pixelRect();
    }
    if (renderMode_ != RenderMode::WorldSpace) {
        const Screen& screen = Application::Current().screen();
        return {0.0f, 0.0f, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
    }
    const RectTransform* rt = rectTransform();
    // The size is in the canvas's own units here, and the origin is zero wherever the canvas
    // stands in the world.
    return rt ? Rect(Vector2::zero(), rt->rect().size()) : Rect{};
}

void Canvas::ForceUpdateCanvases() {
    if (World* w = World::Current()) CanvasUpdateRegistry::For(*w).PerformUpdate();
}

// ---- graphics

// The list is unordered (raycasts sort by depth): registration appends, removal swaps with the last.
void Canvas::RegisterGraphic(Graphic& graphic) {
    // The stored slot counts only if this list really holds the graphic there. A slot left from
    // another canvas fails the test, and a second registration returns without adding a duplicate.
    const int slot = graphic.canvasSlot_;
    if (slot >= 0 && slot < static_cast<int>(graphics_.size()) &&
        graphics_[static_cast<std::size_t>(slot)] == &graphic)
        return;
    graphic.canvasSlot_ = static_cast<int>(graphics_.size());
    graphics_.push_back(&graphic);
}

void Canvas::UnregisterGraphic(Graphic& graphic) {
    const int slot = graphic.canvasSlot_;
    if (slot < 0 || slot >= static_cast<int>(graphics_.size()) ||
        graphics_[static_cast<std::size_t>(slot)] != &graphic)
        return;
    // With [A, B, C], removing A moves C into slot 0 and leaves [C, B]. The moved graphic must
    // learn its new slot, or its own removal would fail the test above.
    Graphic* last = graphics_.back();
    graphics_[static_cast<std::size_t>(slot)] = last;
    last->canvasSlot_ = slot;
    graphics_.pop_back();
    // Must come last: when the graphic is itself the last entry, the step above has just written
    // its old slot back.
    graphic.canvasSlot_ = -1;
}

void Canvas::UpdateDepths() {
    Transform* root = transform();
    if (!root) return;
    const ComponentType& graphicType = Graphic::StaticType();
    const ComponentType& canvasType = Canvas::StaticType();
    int next = 0;
    // The lambda receives itself as an argument because it has no name to recurse by. An object is
    // numbered before its children and siblings go in child order.
    auto visit = [&](auto& self, Transform* t) -> void {
        SceneObject* o = t->sceneObject();
        // Everything below an inactive object is inactive too, so the whole subtree can be left
        // out.
        if (!o->activeInHierarchy()) return;
        // Components after the transform: graphics get the next number, an overriding nested canvas
        // numbers its own subtree.
        for (std::size_t i = 1; i < o->componentCount(); ++i) {
            Component* c = o->GetComponentAtIndex(i);
            if (c->IsDestroyed()) continue;
            const ComponentType& type = c->Type();
            // The root is exempt, otherwise an overriding canvas would stop at itself when
            // numbering its own group.
            if (t != root && type.IsA(canvasType)) {
                const auto* nested = static_cast<const Canvas*>(c);
                // Returning skips the children as well and uses up no number, so the next sibling
                // continues where the count stood.
                if (nested->overrideSorting_ && nested->isActiveAndEnabled()) return;
            } else if (type.IsA(graphicType)) {
                auto* g = static_cast<Graphic*>(c);
                // Graphics that are culled or registered with no canvas use up no number: three in
                // a row with the middle one culled get 0, -1 and 1.
                g->depth_ = g->registeredWith_.TryGet() && !g->cull() ? next++ : -1;
            }
        }
        const int children = t->childCount();
        for (int i = 0; i < children; ++i) self(self, t->GetChild(i));
    };
    visit(visit, root);
}

// ---- the driven rectangle

void Canvas::UpdateRootRect() {
    if (!isActiveAndEnabled() || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt || renderMode_ == RenderMode::WorldSpace) return;
    const float s = scaleFactor_;
    // Null for an overlay canvas as well as for a missing camera, so both take the screen branch
    // below.
    const Camera* camera = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.TryGet() : nullptr;
    if (!camera) {
        const Screen& screen = Application::Current().screen();
        const float w = static_cast<float>(screen.width());
        const float h = static_cast<float>(screen.height());
        // Size and scale cancel out on screen. At 1920x1080 with a factor of 2 the size is
        // 960x540, the scale 2 and the centre (960, 540), which covers the 1920x1080 pixels
        // exactly.
        SetIfChanged(*rt, Vector2::zero(), Vector2(0.5f, 0.5f), Vector2(w / s, h / s));
        const Vector3 position(w * 0.5f, h * 0.5f, 0.0f);
        // Approximate comparisons: a world value read back through a parent need not round-trip to
        // the bit, and rewriting it every frame would dirty the whole canvas's matrices.
        if (rt->position() != position) rt->SetPosition(position);
        if (!(rt->rotation() == Quaternion::identity())) rt->SetRotation(Quaternion::identity());
        const Vector3 scale(s, s, s);
        if (!SameVector(rt->localScale(), scale)) rt->SetLocalScale(scale);
        return;
    }
    const Rect pixels = camera->pixelRect();
    const Vector2 size(pixels.width / s, pixels.height / s);
    SetIfChanged(*rt, Vector2::zero(), Vector2(0.5f, 0.5f), size);
    const Transform* ct = camera->transform();
    const Quaternion rotation = ct->rotation();
    const Vector3 position = ct->position() + rotation * Vector3::forward() * planeDistance_;
    // World height of the camera's view where the canvas stands. The orthographic view is equally
    // high at any distance; the perspective one grows with planeDistance_, and at distance 100
    // with a 60 degree field of view it is about 115.5.
    const float worldHeight =
        camera->orthographic()
            ? 2.0f * camera->orthographicSize()
            : 2.0f * planeDistance_ * std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad);
    // World units per canvas unit: a view 10 units high and a canvas 1000 high give 0.01. A camera
    // with no pixel height would divide by zero, so the scale is 1 then.
    const float unit = size.y > 0.0f ? worldHeight / size.y : 1.0f;
    if (rt->position() != position) rt->SetPosition(position);
    if (!(rt->rotation() == rotation)) rt->SetRotation(rotation);
    const Vector3 scale(unit, unit, unit);
    if (!SameVector(rt->localScale(), scale)) rt->SetLocalScale(scale);
}

// ---- reflection
void Canvas::Reflect(ClassBuilder<Canvas>& c) {
    using ui_detail::kSavedOnly;
    using ui_detail::kSetting;
    c.Doc("The root of a UI tree; a root canvas drives its rectangle from the screen or its camera.");
    // A nested canvas reads these from its root (sortingOrder from its parent unless it overrides the
    // sorting); copies take the canvas's own values from the storage fields below.
    c.Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode).Usage(kSavedOnly);
    c.Property(
         "worldCamera", +[](const Canvas& s) { return Handle<Camera>(s.worldCamera()); },
         +[](Canvas& s, Handle<Camera> h) { s.SetWorldCamera(h.TryGet()); })
        .Usage(kSavedOnly);
    c.Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance).Usage(kSetting);
    c.Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor).Usage(kSavedOnly);
    c.Property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::SetReferencePixelsPerUnit)
        .Usage(kSavedOnly);
    c.Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting).Usage(kSetting);
    c.Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder).Usage(kSavedOnly);
    c.Property("sortingLayerID", &Canvas::sortingLayerID, &Canvas::SetSortingLayerID).Usage(kSetting);
    c.Property("targetDisplay", &Canvas::targetDisplay, &Canvas::SetTargetDisplay).Usage(kSetting);
    c.Property("pixelPerfect", &Canvas::pixelPerfect, &Canvas::SetPixelPerfect).Usage(kSavedOnly);
    // The clone fields bypass the getters, which on a nested canvas would return an ancestor's
    // value, and also the setters with their rectangle updates.
    c.Field("renderMode_", &Canvas::renderMode_, kUsageClone);
    c.Field("worldCamera_", &Canvas::worldCamera_, kUsageClone);
    c.Field("scaleFactor_", &Canvas::scaleFactor_, kUsageClone);
    c.Field("referencePixelsPerUnit_", &Canvas::referencePixelsPerUnit_, kUsageClone);
    c.Field("sortingOrder_", &Canvas::sortingOrder_, kUsageClone);
    c.Field("pixelPerfect_", &Canvas::pixelPerfect_, kUsageClone);
    // Worked out from the hierarchy, the registry or the screen at each call, hence no setters.
    c.Property("isRootCanvas", &Canvas::isRootCanvas);
    c.Property("rootCanvas", &Canvas::rootCanvas);
    c.Property("renderOrder", &Canvas::renderOrder);
    c.Property("pixelRect", &Canvas::pixelRect);
    c.StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}

}  // namespace tessary
