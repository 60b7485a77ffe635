/*
 * Keeps a drawable element's canvas registration, dirty flags, mesh and renderer colour in step
 * with the object hierarchy. Enabling, reparenting or a canvas change re-finds the nearest canvas
 * and moves the registration. Setters only raise flags and queue the graphic with the
 * CanvasUpdateRegistry; Rebuild later turns the flags into a new mesh or material update. Dirty
 * requests are dropped while the graphic is inactive, which OnEnable makes up for by marking
 * everything. Colour fades have no stepping code: the current colour is computed from the clock
 * whenever it is read.
 */
#include "platform/ui/Graphic.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/ComponentQueries.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {

const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
    // Built once, on the first call, and shared by every graphic without a material of its own, so
    // changing this object changes all of them.
    static const std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(std::string_view("UI/Default"));
        m->SetName("Default UI Material");
        return m;
    }();
    return material;
}

// ---- lifecycle

void Graphic::OnEnable() {
    // Searches afresh before registering, because RegisterWithCanvas goes through canvas(), which
    // would otherwise accept an answer cached before the graphic was disabled.
    CacheCanvas();
    RegisterWithCanvas();
    SetAllDirty();
}

void Graphic::OnDisable() {
    UnregisterFromCanvas();
    if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this))
        registry->UnRegisterCanvasElementForRebuild(*this);
    mesh_.Clear();
    // Goes straight to the rebuilder because SetLayoutDirty returns early for an inactive graphic,
    // and the surrounding layout still has to close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnRectTransformDimensionsChange() {
    if (!sceneObject() || !sceneObject()->activeInHierarchy()) return;
    CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this);
    // A size change during the layout pass is a result of that pass, so only the mesh is marked;
    // marking layout as well would request another pass for its own outcome.
    if (registry && registry->IsRebuildingLayout()) {
        SetVerticesDirty();
    } else {
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

void Graphic::OnBeforeTransformParentChanged() {
    // Runs while the old parent is still in place, so the old canvas loses the graphic and the old
    // parent's layout is the one marked.
    UnregisterFromCanvas();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::OnTransformParentChanged() {
    // Dropped even for an inactive graphic, so that a later canvas() call searches from the new
    // parent.
    canvasCached_ = false;
    if (!IsActive()) return;
    CacheCanvas();
    RegisterWithCanvas();
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged() {
    const Canvas* before = canvas_.TryGet();
    canvasCached_ = false;
    if (!IsActive()) {
        UnregisterFromCanvas();
        return;
    }
    CacheCanvas();
    // The second test catches an unchanged canvas with which the graphic is not registered, for
    // instance after an earlier call unregistered it while inactive.
    if (canvas_.TryGet() != before || registeredWith_ != canvas_) {
        UnregisterFromCanvas();
        RegisterWithCanvas();
    }
}

void Graphic::CacheCanvas() const {
    // Disabled canvases are passed over in favour of one further up. Finding none is cached too,
    // so a graphic outside a canvas does not walk to the root on each query.
    canvas_ = nullptr;
    for (const Transform* t = transform(); t; t = t->parent()) {
        if (Canvas* c = t->sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) {
            canvas_ = c;
            break;
        }
    }
    canvasCached_ = true;
}

Canvas* Graphic::canvas() const {
    // A null handle that still carries an id means the cached canvas was destroyed, so the search
    // runs again; a null id means none was found, and that answer stands.
    if (!canvasCached_ || (canvas_.IsNull() && !canvas_.id().IsNull())) CacheCanvas();
    return canvas_.TryGet();
}

Canvas* Graphic::registeredCanvas() const { return registeredWith_.TryGet(); }

void Graphic::RegisterWithCanvas() {
    Canvas* c = canvas();
    if (!c || !IsActive()) return;
    c->RegisterGraphic(*this);
    registeredWith_ = c;
}

void Graphic::UnregisterFromCanvas() {
    // Uses the canvas recorded at registration rather than canvas(), whose cache may already point
    // elsewhere. A destroyed canvas is skipped, and calling this twice does nothing more.
    if (Canvas* c = registeredWith_.TryGet()) c->UnregisterGraphic(*this);
    registeredWith_ = nullptr;
}

// ---- appearance

void Graphic::SetColor(const Color& color) {
    if (color_.Equals(color)) return;
    color_ = color;
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const {
    return material_ ? material_ : defaultGraphicMaterial();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    // Compares pointers only: editing the material already set does not mark the graphic dirty.
    if (material_ == material) return;
    material_ = std::move(material);
    SetMaterialDirty();
}

std::shared_ptr<Texture> Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

// ---- dirtying

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    onDirtyLayout_.Invoke();
}

void Graphic::SetVerticesDirty() {
    if (!IsActive()) return;
    vertsDirty_ = true;
    if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this))
        registry->RegisterCanvasElementForGraphicRebuild(*this);
    onDirtyVertices_.Invoke();
}

void Graphic::SetMaterialDirty() {
    if (!IsActive()) return;
    materialDirty_ = true;
    if (CanvasUpdateRegistry* registry = CanvasUpdateRegistry::Of(*this))
        registry->RegisterCanvasElementForGraphicRebuild(*this);
    onDirtyMaterial_.Invoke();
}

Transform* Graphic::elementTransform() const { return transform(); }

void Graphic::Rebuild(CanvasUpdate update) {
    // Returning here leaves both flags set, so the pending work is done by the next PreRender call
    // after the cull flag is cleared.
    if (cull_ || update != CanvasUpdate::PreRender) return;
    if (vertsDirty_) {
        UpdateGeometry();
        vertsDirty_ = false;
    }
    if (materialDirty_) {
        UpdateMaterial();
        materialDirty_ = false;
    }
}

void Graphic::UpdateGeometry() {
    const RectTransform* rt = rectTransform();
    mesh_.Clear();
    if (rt) {
        const Rect r = rt->rect();
        // A zero width or height still populates the mesh; only negative sizes are refused. The
        // modifiers below run even on an empty mesh.
        if (r.width >= 0.0f && r.height >= 0.0f) OnPopulateMesh(mesh_);
    }
    if (SceneObject* o = sceneObject()) {
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            Component* c = o->GetComponentAtIndex(i);
            // Components that are not behaviours have no enabled state, so their modifiers run
            // unless destroyed.
            if (c->IsDestroyed() || (c->IsBehaviour() && !static_cast<Behaviour*>(c)->isActiveAndEnabled()))
                continue;
            // Each modifier sees the output of those before it, so component order matters. The
            // guard keeps one that throws from stopping the rest.
            if (auto* modifier = ui_detail::As<IMeshModifier>(c))
                detail::CallGuarded([&] { modifier->ModifyMesh(mesh_); });
        }
    }
    ++meshRebuildCount_;
}

void Graphic::UpdateMaterial() { ++materialRebuildCount_; }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    vh.Clear();
    // For a rect from (0,0) to (100,50) the vertices are (0,0), (0,50), (100,50), (100,0).
    // Triangles 0-1-2 and 2-3-0 share the diagonal and both wind clockwise with y up.
    vh.AddVert(Vector3(r.xMin(), r.yMin(), 0.0f), color_, Vector2(0.0f, 0.0f));
    vh.AddVert(Vector3(r.xMin(), r.yMax(), 0.0f), color_, Vector2(0.0f, 1.0f));
    vh.AddVert(Vector3(r.xMax(), r.yMax(), 0.0f), color_, Vector2(1.0f, 1.0f));
    vh.AddVert(Vector3(r.xMax(), r.yMin(), 0.0f), color_, Vector2(1.0f, 0.0f));
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

// ---- queries

bool Graphic::Raycast(const Vector2& screenPoint, const Camera* eventCamera) const {
    // Tells only whether the filters let the point through; the rect, raycastTarget_ and
    // raycastPadding_ are not consulted here.
    if (!isActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    for (const Transform* t = transform(); t; t = t->parent()) {
        const SceneObject* o = t->sceneObject();
        bool stop = false;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            const Component* c = o->GetComponentAtIndex(i);
            if (c->IsDestroyed()) continue;
            if (c->Type().IsA(Canvas::StaticType()) && static_cast<const Canvas*>(c)->overrideSorting())
                stop = true;
            const auto* filter = ui_detail::As<ICanvasRaycastFilter>(c);
            if (!filter) continue;
            if (c->Type().IsA(CanvasGroup::StaticType())) {
                const auto* group = static_cast<const CanvasGroup*>(c);
                if (!group->enabled()) continue;
                if (ignoreParentGroups) continue;
                // Affects only groups met later: this one is still asked below. With such a group
                // on a child, a group on its parent is skipped but a mask there is still asked.
                if (group->ignoreParentGroups()) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        if (stop) break;
    }
    return true;
}

Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    const Canvas* c = canvas();
    // Without a canvas, in world space or at scale 0 there is no usable pixel grid to snap to, so
    // the plain rect is returned.
    if (!c || c->renderMode() == RenderMode::WorldSpace || c->scaleFactor() == 0.0f || !c->pixelPerfect())
        return rt->rect();
    return RectTransformUtility::PixelAdjustRect(*rt, *c);
}

Vector2 Graphic::PixelAdjustPoint(const Vector2& point) const {
    const Canvas* c = canvas();
    if (!c || !transform() || c->renderMode() == RenderMode::WorldSpace || c->scaleFactor() == 0.0f ||
        !c->pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, *transform(), *c);
}

// ---- the canvas renderer

double Graphic::Now(bool unscaled) const {
    const World* w = world();
    // Without a world, time stands at 0.
    if (!w) return 0.0;
    return unscaled ? w->time().unscaledTime() : w->time().frameTime();
}

Color Graphic::canvasRendererColor() const {
    if (!fade_.active) return rendererColor_;
    // A fade of alpha 1 to 0 over 2 seconds, started at 10 and read at 10.5, gives t = 0.25 and
    // alpha 0.75. A finished fade stays active, and the clamp holds it at its target.
    const double elapsed = Now(fade_.unscaled) - fade_.start;
    const float t =
        fade_.duration > 0.0f ? Mathf::Clamp01(static_cast<float>(elapsed / fade_.duration)) : 1.0f;
    return Color::Lerp(fade_.from, fade_.to, t);
}

void Graphic::SetCanvasRendererColor(const Color& color) {
    // Cancels a running fade, which would otherwise keep hiding the colour set here.
    fade_.active = false;
    rendererColor_ = color;
}

void Graphic::CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
    if (!useRGB && !useAlpha) return;
    // Read before the fade is switched off, so a new fade interrupting an old one starts from the
    // colour now showing instead of jumping.
    const Color current = canvasRendererColor();
    fade_.active = false;
    rendererColor_ = current;
    if (current.Equals(targetColor)) return;
    Color target = targetColor;
    // Channels left out keep their current value, so they stay constant throughout the fade.
    if (!useRGB) {
        target.r = current.r;
        target.g = current.g;
        target.b = current.b;
    }
    if (!useAlpha) target.a = current.a;
    // Without time to fade in, or on an inactive object (no per-frame steps), jump to the end.
    if (duration <= 0.0f || !sceneObject() || !sceneObject()->activeInHierarchy()) {
        rendererColor_ = target;
        return;
    }
    // The clock choice is stored with the start time because canvasRendererColor must subtract
    // times from the same clock.
    fade_ = {current, target, Now(ignoreTimeScale), duration, ignoreTimeScale, true};
    rendererColor_ = target;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The white is only filler: with useRGB false, a current (1, 0, 0, 1) and alpha 0.25 fade to
    // (1, 0, 0, 0.25).
    CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

// ---- reflection
void Graphic::Reflect(ClassBuilder<Graphic>& c) {
    using ui_detail::kCloned;
    using ui_detail::kSetting;
    c.Doc("Something a canvas draws: colour, material and a mesh built on demand.");
    c.Property("color", &Graphic::color, &Graphic::SetColor).Usage(kSetting);
    c.Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget).Usage(kSetting);
    c.Property("raycastPadding", &Graphic::raycastPadding, &Graphic::SetRaycastPadding).Usage(kSetting);
    // Reads the default material when none is set: copies take the stored one.
    c.Property("material", &Graphic::material, &Graphic::SetMaterial);
    c.Field("material_", &Graphic::material_, kUsageClone);
    c.Property("canvas", &Graphic::canvas);
    c.Property("depth", &Graphic::depth);
    c.Method("SetAllDirty", &Graphic::SetAllDirty);
    c.Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
    c.Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
    c.Method("SetMaterialDirty", &Graphic::SetMaterialDirty);
    c.Method("SetNativeSize", &Graphic::SetNativeSize);
    c.Method("GetPixelAdjustedRect", &Graphic::GetPixelAdjustedRect);
    c.Method("PixelAdjustPoint", &Graphic::PixelAdjustPoint).Args({"point"});
    c.Method("CrossFadeColor", &Graphic::CrossFadeColor)
        .Args({"targetColor", "duration", "ignoreTimeScale", "useAlpha", "useRGB"});
    // A member pointer does not carry default arguments, so this wrapper provides the
    // four-argument form, with useRGB left at true.
    c.Method(
         "CrossFadeColor",
         +[](Graphic& g, const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
             g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha);
         })
        .Args({"targetColor", "duration", "ignoreTimeScale", "useAlpha"});
    c.Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha).Args({"alpha", "duration", "ignoreTimeScale"});
    c.Method("GetAlpha", &Graphic::GetAlpha).Doc("the canvas renderer's alpha");
    c.Property("canvasRendererColor", &Graphic::canvasRendererColor, &Graphic::SetCanvasRendererColor)
        .Usage(kCloned);
}

}  // namespace tessary
