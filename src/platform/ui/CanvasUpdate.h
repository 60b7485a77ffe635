#pragma once
// The stages of the canvas update (frame phase 7) and the interface of what takes part in them.
//
//   layout:   Prelayout, Layout, PostLayout   - every queued layout element, stage by stage
//   graphics: PreRender, LatePreRender        - every queued graphic, stage by stage
namespace tessary {

class Object;
class Transform;

enum class CanvasUpdate {
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5
};

class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // After every stage of the layout (graphic) update ran for every queued element.
    virtual void LayoutComplete() {}
    virtual void GraphicUpdateComplete() {}
    // The transform the element works on: layout elements rebuild parents before children.
    virtual Transform* elementTransform() const = 0;
    // The scene object or component whose life bounds the element; queued elements whose owner
    // was destroyed are dropped.
    virtual const Object* elementOwner() const = 0;

private:
    friend class CanvasUpdateRegistry;
    // The registry's pass number when the element was queued (0: not queued).
    unsigned long long layoutQueuedPass_ = 0;
    unsigned long long graphicQueuedPass_ = 0;
};

}  // namespace tessary
