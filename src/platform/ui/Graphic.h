#pragma once
// Graphic: something a canvas draws - a colour, a material, a mesh built on demand, and the
// per-object drawing state (the canvas renderer's colour and cull flag) kept headless.
//
// Dirty flags and rebuilds. SetVerticesDirty / SetMaterialDirty queue the graphic for the graphic
// stage of the canvas update, SetLayoutDirty marks its layout (LayoutRebuilder); each also calls its
// registered callbacks (while the graphic is active). A rebuild (PreRender stage) runs
//   OnPopulateMesh(vh)  ->  ModifyMesh(vh) of every enabled IMeshModifier on the object, in order
// into the graphic's own VertexHelper, which mesh() reads out; a rect of negative width or height
// gives an empty mesh. Culled graphics are not rebuilt until they are shown again.
//
// The canvas: the nearest enabled Canvas at or above the graphic (cached, refreshed when the
// hierarchy changes). An enabled graphic with a canvas is registered with it for raycasting.
//
// Raycasts (Raycast): the graphic must be enabled and active; then, walking from its object up to
// the root (stopping after a canvas with overrideSorting), every enabled ICanvasRaycastFilter is
// asked: a CanvasGroup only until one with ignoreParentGroups has been asked, masks and the graphic's
// own filters always. Any "no" rejects the point.
//
// Cross-fades (CrossFadeColor / CrossFadeAlpha) move the canvas renderer colour (which multiplies the
// vertex colour when drawn) from its value at the call to the target, linearly over the duration in
// unscaled or scaled time; canvasRendererColor() evaluates the fade at the current time.
#include <functional>
#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector4.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/Event.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/VertexHelper.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Camera;
class Canvas;
class Material;
class Texture;

// Lets a component veto raycasts on its object and below (masks, canvas groups, alpha tests).
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const = 0;
};

// Changes the mesh of a graphic on the same object after it was populated (outlines, shadows...).
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public UIBehaviour, public ICanvasElement {
    TESSARY_COMPONENT(Graphic, UIBehaviour)

public:
    Graphic() = default;

    static void Reflect(ClassBuilder<Graphic>& c);

    // ---- appearance
    const Color& color() const { return color_; }
    virtual void SetColor(const Color& color);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }
    // Padding of the raycast area: x left, y bottom, z right, w top (positive shrinks).
    const Vector4& raycastPadding() const { return raycastPadding_; }
    void SetRaycastPadding(const Vector4& padding) { raycastPadding_ = padding; }
    // The material set on the graphic, else the default UI material.
    virtual std::shared_ptr<Material> material() const;
    virtual void SetMaterial(std::shared_ptr<Material> material);
    // The material drawn with (material() by default; masks may replace it).
    virtual std::shared_ptr<Material> materialForRendering() const { return material(); }
    // The texture drawn (the white texture unless a subclass has one).
    virtual std::shared_ptr<Texture> mainTexture() const;
    static const std::shared_ptr<Material>& defaultGraphicMaterial();

    Canvas* canvas() const;
    // The canvas it is registered with for raycasts (its canvas while enabled), or null.
    Canvas* registeredCanvas() const;
    // Draw order in the canvas (higher is on top); -1 until the canvas numbered it, or when culled.
    int depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    // ---- dirtying and rebuilding
    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return vertsDirty_; }
    bool materialDirty() const { return materialDirty_; }
    Event<>& dirtyLayoutCallback() { return onDirtyLayout_; }
    Event<>& dirtyVerticesCallback() { return onDirtyVertices_; }
    Event<>& dirtyMaterialCallback() { return onDirtyMaterial_; }
    ListenerId RegisterDirtyLayoutCallback(std::function<void()> fn) {
        return onDirtyLayout_.AddListener(std::move(fn));
    }
    ListenerId RegisterDirtyVerticesCallback(std::function<void()> fn) {
        return onDirtyVertices_.AddListener(std::move(fn));
    }
    ListenerId RegisterDirtyMaterialCallback(std::function<void()> fn) {
        return onDirtyMaterial_.AddListener(std::move(fn));
    }
    void UnregisterDirtyLayoutCallback(ListenerId id) { onDirtyLayout_.RemoveListener(id); }
    void UnregisterDirtyVerticesCallback(ListenerId id) { onDirtyVertices_.RemoveListener(id); }
    void UnregisterDirtyMaterialCallback(ListenerId id) { onDirtyMaterial_.RemoveListener(id); }

    void Rebuild(CanvasUpdate update) override;
    Transform* elementTransform() const override;
    const Object* elementOwner() const override { return this; }

    // Rebuilds the mesh now (what the PreRender stage does for a dirty graphic).
    void UpdateGeometryNow() { UpdateGeometry(); }
    // The mesh of the last rebuild (empty until the first one, and after being disabled).
    const VertexHelper& mesh() const { return mesh_; }
    int meshRebuildCount() const { return meshRebuildCount_; }
    int materialRebuildCount() const { return materialRebuildCount_; }

    // ---- queries
    virtual bool Raycast(const Vector2& screenPoint, const Camera* eventCamera) const;
    // The rect, snapped to pixels when the canvas is pixel perfect.
    Rect GetPixelAdjustedRect() const;
    Vector2 PixelAdjustPoint(const Vector2& point) const;
    // Resizes the rectangle to the content's natural size (nothing for a plain graphic).
    virtual void SetNativeSize() {}
    // Whether the layout snapshot lists the mesh itself (graphics whose mesh is their content, such as
    // meshes and particles drawn through the UI).
    virtual bool snapshotMesh() const { return false; }

    // ---- the canvas renderer's state
    Color canvasRendererColor() const;
    void SetCanvasRendererColor(const Color& color);
    float GetAlpha() const { return canvasRendererColor().a; }
    void CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool cull() const { return cull_; }
    void SetCull(bool cull) { cull_ = cull; }

    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

protected:
    // Fills vh with the graphic's mesh: by default one quad over the (pixel-adjusted) rect in the
    // graphic's colour, uv (0,0)..(1,1), vertices bottom-left, top-left, top-right, bottom-right.
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    void OnEnable() override;
    void OnDisable() override;

    // Re-finds the canvas and moves the registration.
    void CacheCanvas() const;

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Vector4 raycastPadding_;
    std::shared_ptr<Material> material_;
    bool vertsDirty_ = false;
    bool materialDirty_ = false;

private:
    friend class Canvas;
    double Now(bool unscaled) const;
    void RegisterWithCanvas();
    void UnregisterFromCanvas();

    mutable Handle<Canvas> canvas_;
    mutable bool canvasCached_ = false;
    Handle<Canvas> registeredWith_;
    int canvasSlot_ = -1;  // index in the registered canvas's graphic list
    int depth_ = -1;
    bool cull_ = false;
    VertexHelper mesh_;
    int meshRebuildCount_ = 0;
    int materialRebuildCount_ = 0;
    Event<> onDirtyLayout_;
    Event<> onDirtyVertices_;
    Event<> onDirtyMaterial_;

    struct Fade {
        Color from;
        Color to;
        double start = 0.0;
        float duration = 0.0f;
        bool unscaled = true;
        bool active = false;
    };
    Color rendererColor_ = Color::white();
    Fade fade_;
};

}  // namespace tessary
