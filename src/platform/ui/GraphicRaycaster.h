#pragma once
// GraphicRaycaster: the event system's view of one canvas - which of its graphics lie under a
// screen point, topmost first.
//
// For a pointer at screen point p (overlay canvases: inside the screen; camera canvases: inside the
// camera's viewport), every graphic registered with the canvas (enabled, with this canvas as its
// nearest one) is a candidate when it is a raycast target, is drawn (not culled, has a depth), its
// rectangle - shrunk by raycastPadding - contains p after projecting p onto the rectangle's plane
// (so rotation and scale count), it is not beyond the camera's far plane, and Graphic::Raycast
// accepts it (canvas groups, masks and the graphic's own filters). Candidates are sorted by depth,
// highest first. With ignoreReversedGraphics, graphics facing away (overlay: forward . z <= 0;
// camera: the camera lies behind their plane) are dropped. Distance is 0 for overlay canvases, else
// the distance along the camera's ray to the graphic's plane (hits behind the camera are dropped).
//
// Event camera: null for overlay canvases and camera canvases without a camera, else the canvas's
// camera (or the main camera). sortOrderPriority / renderOrderPriority are the canvas's sorting
// order / root render order for overlay canvases (INT_MIN otherwise); hits of nested canvases with a
// common top raycaster compare by depth. Blocking by 2D or 3D physics objects is not supported.
#include <vector>

#include "platform/events/BaseRaycaster.h"

namespace tessary {

template <class T>
class ClassBuilder;

class Canvas;
class Graphic;

class GraphicRaycaster : public BaseRaycaster {
    TESSARY_COMPONENT(GraphicRaycaster, BaseRaycaster)

public:
    GraphicRaycaster() = default;

    static void Reflect(ClassBuilder<GraphicRaycaster>& c);

    bool ignoreReversedGraphics() const { return ignoreReversedGraphics_; }
    void SetIgnoreReversedGraphics(bool value) { ignoreReversedGraphics_ = value; }

    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    BaseRaycaster* rootRaycaster() override;

    Canvas* canvas() const;

private:
    bool ignoreReversedGraphics_ = true;
    std::vector<Graphic*> sorted_;  // scratch of Raycast
};

}  // namespace tessary
