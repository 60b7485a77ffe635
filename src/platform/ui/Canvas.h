#pragma once
// Canvas: the root of a UI tree. A root canvas drives its own RectTransform:
//
//   ScreenSpaceOverlay  (and ScreenSpaceCamera without a camera) - the canvas covers the screen of
//       Application::Current(): world position (w/2, h/2, 0), no rotation, scale s = scaleFactor,
//       size (w/s, h/s), anchors (0,0), pivot (0.5,0.5); one canvas unit is 1/s screen pixel.
//   ScreenSpaceCamera   - the canvas faces worldCamera at planeDistance in front of it, covering
//       its view: position = camera position + forward * planeDistance, rotation = the camera's,
//       size = camera pixel size / s, uniform scale = (world height of the view at that distance)
//       / canvas height, where the world height is 2 * d * tan(fov / 2) (perspective) or
//       2 * orthographicSize (orthographic).
//   WorldSpace          - nothing is driven.
// The rectangle is brought up to date when the canvas is enabled, when a setting changes and at
// the start of every canvas update (the screen or the camera may have moved).
//
// A nested canvas (one with an enabled canvas above it) draws into its root: its scaleFactor,
// referencePixelsPerUnit and renderMode are the root's, its sortingOrder the parent canvas's
// unless overrideSorting.
//
// The canvas keeps the list of enabled graphics whose nearest canvas it is (its raycaster walks
// them), and assigns draw-order depths on demand (UpdateDepths).
#include <vector>

#include "platform/math/Rect.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UIBehaviour.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public UIBehaviour {
    TESSARY_COMPONENT(Canvas, UIBehaviour)

public:
    Canvas() = default;

    static void Reflect(ClassBuilder<Canvas>& c);

    RenderMode renderMode() const;
    void SetRenderMode(RenderMode mode);
    // The camera of ScreenSpaceCamera and WorldSpace canvases (the root's for nested ones).
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance);
    float scaleFactor() const;
    // Non-positive or non-finite values log an error and are ignored.
    void SetScaleFactor(float factor);
    float referencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float pixelsPerUnit);
    int sortingOrder() const;
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = id; }
    int targetDisplay() const { return targetDisplay_; }
    void SetTargetDisplay(int display) { targetDisplay_ = display; }
    bool pixelPerfect() const;
    void SetPixelPerfect(bool value) { pixelPerfect_ = value; }

    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The topmost enabled canvas of this one's chain (itself for a root).
    Canvas* rootCanvas() const;
    // The enabled canvas nearest above this one, or null.
    Canvas* parentCanvas() const;
    // Position among the enabled root canvases of the world, in enable order; -1 when not a root.
    int renderOrder() const;
    // The area it covers in screen pixels (screen-space canvases), else its own rect size.
    Rect pixelRect() const;

    // Runs the canvas update of the current world now (layout, then graphics).
    static void ForceUpdateCanvases();

    // Enabled graphics whose nearest canvas this is (order of registration).
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    void RegisterGraphic(Graphic& graphic);
    void UnregisterGraphic(Graphic& graphic);
    // Numbers the drawn graphics of this canvas's sorting group in draw order (hierarchy pre-order;
    // nested canvases without overrideSorting continue their parent's numbering, overriding ones
    // start their own). Graphics that are not drawn get -1.
    void UpdateDepths();

    // Drives the rectangle of a root canvas (see the top of the file).
    void UpdateRootRect();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    void NotifyHierarchy();

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    float scaleFactor_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    int sortingLayerID_ = 0;
    int targetDisplay_ = 0;
    bool pixelPerfect_ = false;
    bool registeredAsRoot_ = false;
    std::vector<Graphic*> graphics_;
};

}  // namespace tessary
