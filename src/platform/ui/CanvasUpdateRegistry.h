#pragma once
// CanvasUpdateRegistry: the canvas update of one world (frame phase 7), created on first use.
//
//   1. layout marks that were delayed during the previous layout pass are applied;
//   2. the rectangles of the enabled root canvases follow the screen and their cameras;
//   3. layout: the queued layout elements - one LayoutRebuilder per dirty layout root, plus
//      elements such as scroll views - sorted parents first (by the number of ancestors, stable),
//      run through Prelayout, Layout and PostLayout; then LayoutComplete on each;
//   4. clipping: every enabled RectMask2D clips and culls the graphics below it;
//   5. graphics: the queued graphics run through PreRender and LatePreRender (mesh and material
//      rebuilds); then GraphicUpdateComplete on each.
// Queues are sets: an element queued twice rebuilds once. An element whose owner was destroyed is
// skipped. Layout elements queued during the layout pass are appended and still run the remaining
// stages; a graphic queued during the graphic pass is refused with an error (it is rebuilt with
// the next update). Exceptions from elements are logged and the update goes on.
//
// The registry lives as long as its world: the phase handler owns it.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/ui/CanvasUpdate.h"

namespace tessary {

class World;
class Component;
class Canvas;
class RectMask2D;
class RectTransform;
class LayoutRebuilder;

class CanvasUpdateRegistry {
public:
    ~CanvasUpdateRegistry();
    CanvasUpdateRegistry(const CanvasUpdateRegistry&) = delete;
    CanvasUpdateRegistry& operator=(const CanvasUpdateRegistry&) = delete;

    // The registry of `world`, created (and its phase handler installed) on first use.
    static CanvasUpdateRegistry& For(World& world);
    // The registry of the component's world, or null when it has none.
    static CanvasUpdateRegistry* Of(const Component& component);

    // True when newly queued (false when it was queued already, or refused).
    bool RegisterCanvasElementForLayoutRebuild(ICanvasElement& element);
    bool RegisterCanvasElementForGraphicRebuild(ICanvasElement& element);
    void UnRegisterCanvasElementForRebuild(ICanvasElement& element);
    void UnRegisterCanvasElementForLayoutRebuild(ICanvasElement& element);
    void UnRegisterCanvasElementForGraphicRebuild(ICanvasElement& element);
    // Queues a layout rebuild of the subtree at root (once per root).
    void MarkLayoutRootForRebuild(RectTransform& root);
    // Marks the rect for layout at the start of the next update (used while a layout pass runs).
    void DelayLayoutMark(RectTransform& rect);

    bool IsRebuildingLayout() const { return performingLayout_; }
    bool IsRebuildingGraphics() const { return performingGraphics_; }
    bool IsPerforming() const { return performing_; }

    // Runs the whole update now (Canvas::ForceUpdateCanvases); ignored while one is running.
    void PerformUpdate();

    // Root canvases in enable order (their render order), and the clippers.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    void AddClipper(RectMask2D& clipper);
    void RemoveClipper(RectMask2D& clipper);

    // Counters for tests and benchmarks: elements rebuilt by the last update.
    int lastLayoutElementCount() const { return lastLayoutCount_; }
    int lastGraphicElementCount() const { return lastGraphicCount_; }

private:
    struct Entry {
        ICanvasElement* element = nullptr;
        ObjectId owner;
        std::uint64_t root = 0;  // packed id of a LayoutRebuilder's root, else 0
    };

    CanvasUpdateRegistry() = default;
    bool Valid(const Entry& entry) const;
    LayoutRebuilder* TakeRebuilder(RectTransform& root);

    // Queues are sets through the elements' stamps: queued while the stamp equals the queue's pass.
    unsigned long long layoutPass_ = 1;
    unsigned long long graphicPass_ = 1;
    std::vector<Entry> layoutQueue_;
    std::unordered_set<std::uint64_t> layoutRoots_;  // packed ids of the queued layout roots
    std::vector<Entry> graphicQueue_;
    std::vector<std::unique_ptr<LayoutRebuilder>>
        rebuilders_;  // pool; the first `rebuildersUsed_` are queued
    std::size_t rebuildersUsed_ = 0;
    std::vector<Handle<RectTransform>> delayedMarks_;
    // Scratch space reused by every update.
    std::vector<Handle<RectTransform>> marks_;
    std::vector<std::pair<int, std::size_t>> order_;
    std::vector<Entry> sorted_;
    std::vector<Canvas*> canvases_;
    std::vector<RectMask2D*> clippers_;
    bool performing_ = false;
    bool performingLayout_ = false;
    bool performingGraphics_ = false;
    int lastLayoutCount_ = 0;
    int lastGraphicCount_ = 0;
};

}  // namespace tessary
