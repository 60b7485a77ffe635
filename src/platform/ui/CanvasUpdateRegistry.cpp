/*
 * Runs a world's canvas update and keeps the queues that feed it. Elements register between
 * updates, or in some steps during one, and PerformUpdate drains the queues in a fixed order:
 * delayed marks, root rectangles, layout, clipping, graphics. Each later step reads what the
 * earlier ones settled. Queue membership is a pass number stamped on the element, so raising the
 * pass counter empties a whole queue without visiting its elements. Entries are checked again
 * before each call, because a callback may unregister an element or destroy its owner.
 */
#include "platform/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectMask2D.h"
#include "platform/scene/CallbackGuard.h"

namespace tessary {
namespace {

// World -> registry. The phase handler holds the only strong reference, so a registry dies with
// the handlers of its world; a new world at the same address finds an expired entry.
// Leaked on purpose: worlds destroyed during static destruction still reach it.
std::unordered_map<const World*, std::weak_ptr<CanvasUpdateRegistry>>& Registries() {
    static auto* registries = new std::unordered_map<const World*, std::weak_ptr<CanvasUpdateRegistry>>();
    return *registries;
}

// The last registry looked up (most frames touch one world); cleared when that registry dies.
const World* cachedWorld = nullptr;
CanvasUpdateRegistry* cachedRegistry = nullptr;

// Counts ancestors by walking up the parents: a root gives 0, an object two levels below it gives
// 2, and null gives 0.
int ParentCount(const Transform* t) {
    int count = 0;
    for (t = t ? t->parent() : nullptr; t; t = t->parent()) ++count;
    return count;
}

}  // namespace

// Clears the cache so that For cannot return a dangling pointer when a new world is allocated at
// the address of the old one.
CanvasUpdateRegistry::~CanvasUpdateRegistry() {
    if (cachedRegistry == this) {
        cachedWorld = nullptr;
        cachedRegistry = nullptr;
    }
}

CanvasUpdateRegistry& CanvasUpdateRegistry::For(World& world) {
    if (&world == cachedWorld) return *cachedRegistry;
    auto& registries = Registries();
    CanvasUpdateRegistry* found = nullptr;
    if (auto it = registries.find(&world); it != registries.end()) {
        if (auto alive = it->second.lock()) found = alive.get();
    }
    if (!found) {
        // The handler's capture becomes the lasting strong reference once the local pointer goes
        // out of scope; the map gets only a weak one, which replaces any expired entry for this
        // address.
        std::shared_ptr<CanvasUpdateRegistry> registry(new CanvasUpdateRegistry());
        registries[&world] = registry;
        world.AddPhaseHandler(FramePhase::CanvasUpdate, [registry](World&) { registry->PerformUpdate(); });
        found = registry.get();
    }
    cachedWorld = &world;
    cachedRegistry = found;
    return *found;
}

CanvasUpdateRegistry* CanvasUpdateRegistry::Of(const Component& component) {
    World* world = component.world();
    return world ? &For(*world) : nullptr;
}

// The owner is looked up by id before the element is touched, since the element pointer may dangle
// once its owner is gone. A null element is an entry that was unregistered.
bool CanvasUpdateRegistry::Valid(const Entry& entry) const {
    return entry.element && ObjectTable::Resolve(entry.owner) != nullptr;
}

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement& element) {
    const Object* owner = element.elementOwner();
    // The stamp stays equal to the pass until the layout step ends, so an element that registers
    // again during its own rebuild is refused. With the pass at 1, the first call stamps 1; once
    // the pass becomes 2, the element can be queued again.
    if (!owner || element.layoutQueuedPass_ == layoutPass_) return false;
    element.layoutQueuedPass_ = layoutPass_;
    layoutQueue_.push_back({&element, owner->objectId(), 0});
    return true;
}

bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement& element) {
    const Object* owner = element.elementOwner();
    if (!owner) return false;
    if (performingGraphics_) {
        Log::Error(
            Format("Trying to add {0} for graphic rebuild while we are already inside a graphic "
                   "rebuild loop. This is not supported.",
                   owner->name()));
        return false;
    }
    if (element.graphicQueuedPass_ == graphicPass_) return false;
    element.graphicQueuedPass_ = graphicPass_;
    graphicQueue_.push_back({&element, owner->objectId(), 0});
    return true;
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement& element) {
    UnRegisterCanvasElementForLayoutRebuild(element);
    UnRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForLayoutRebuild(ICanvasElement& element) {
    if (element.layoutQueuedPass_ != layoutPass_) return;
    // Passes start at 1, so 0 never matches one and the element may register again at once, which
    // appends a new entry.
    element.layoutQueuedPass_ = 0;
    // Clearing the pointer keeps indices stable while a pass walks the queue.
    for (Entry& e : layoutQueue_) {
        if (e.element == &element) e.element = nullptr;
    }
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForGraphicRebuild(ICanvasElement& element) {
    if (element.graphicQueuedPass_ != graphicPass_) return;
    element.graphicQueuedPass_ = 0;
    for (Entry& e : graphicQueue_) {
        if (e.element == &element) e.element = nullptr;
    }
}

LayoutRebuilder* CanvasUpdateRegistry::TakeRebuilder(RectTransform& root) {
    // The pool holds unique_ptrs, so growing the vector does not move rebuilders that queue
    // entries already point to.
    if (rebuildersUsed_ == rebuilders_.size()) rebuilders_.push_back(std::make_unique<LayoutRebuilder>());
    LayoutRebuilder* rebuilder = rebuilders_[rebuildersUsed_++].get();
    rebuilder->Reset(&root);
    return rebuilder;
}

void CanvasUpdateRegistry::MarkLayoutRootForRebuild(RectTransform& root) {
    const std::uint64_t key = root.objectId().Packed();
    // Rebuilders are reused and carry no stamp from here, so the set of root ids prevents
    // duplicates. A root stays in it until the layout step ends.
    if (!layoutRoots_.insert(key).second) return;
    layoutQueue_.push_back({TakeRebuilder(root), root.objectId(), key});
}

void CanvasUpdateRegistry::DelayLayoutMark(RectTransform& rect) { delayedMarks_.emplace_back(&rect); }

void CanvasUpdateRegistry::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void CanvasUpdateRegistry::RemoveCanvas(Canvas& canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void CanvasUpdateRegistry::AddClipper(RectMask2D& clipper) {
    if (std::find(clippers_.begin(), clippers_.end(), &clipper) == clippers_.end())
        clippers_.push_back(&clipper);
}

void CanvasUpdateRegistry::RemoveClipper(RectMask2D& clipper) {
    clippers_.erase(std::remove(clippers_.begin(), clippers_.end(), &clipper), clippers_.end());
}

void CanvasUpdateRegistry::PerformUpdate() {
    if (performing_) return;
    performing_ = true;

    // 1. Marks delayed by the previous layout pass.
    if (!delayedMarks_.empty()) {
        // Swapping leaves delayedMarks_ empty before the marks are applied, so a mark delayed
        // meanwhile waits for the next update instead of changing the list being walked.
        marks_.clear();
        marks_.swap(delayedMarks_);
        for (const auto& mark : marks_) LayoutRebuilder::MarkLayoutForRebuild(mark.TryGet());
    }

    // 2. Root canvases follow the screen (and their cameras). The list may change under us.
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* canvas = canvases_[i];
        detail::CallGuarded([canvas] { canvas->UpdateRootRect(); });
    }

    // 3. Layout, parents first.
    performingLayout_ = true;
    // Dead entries must go before the sort, which calls elementTransform on every element left.
    std::erase_if(layoutQueue_, [this](const Entry& e) { return !Valid(e); });
    order_.clear();
    // Pairs of depth and queue index are sorted, not the entries. Depths 2, 0, 1 give (2,0),
    // (0,1), (1,2), which sort to indices 1, 2, 0.
    for (std::size_t i = 0; i < layoutQueue_.size(); ++i)
        order_.emplace_back(ParentCount(layoutQueue_[i].element->elementTransform()), i);
    std::stable_sort(order_.begin(), order_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted_.clear();
    for (const auto& [depth, index] : order_) sorted_.push_back(layoutQueue_[index]);
    layoutQueue_.swap(sorted_);
    for (int stage = 0; stage <= static_cast<int>(CanvasUpdate::PostLayout); ++stage) {
        // The size is read on every turn so that appended elements are reached. One queued during
        // Layout misses Prelayout but runs Layout and PostLayout, after the sorted entries.
        for (std::size_t j = 0; j < layoutQueue_.size(); ++j) {
            // Copied by value, because Rebuild may append to the queue and reallocate it.
            const Entry entry = layoutQueue_[j];
            if (!Valid(entry)) continue;
            detail::CallGuarded([&] { entry.element->Rebuild(static_cast<CanvasUpdate>(stage)); });
        }
    }
    for (std::size_t j = 0; j < layoutQueue_.size(); ++j) {
        const Entry entry = layoutQueue_[j];
        if (Valid(entry)) detail::CallGuarded([&] { entry.element->LayoutComplete(); });
    }
    lastLayoutCount_ = static_cast<int>(layoutQueue_.size());
    layoutQueue_.clear();
    ++layoutPass_;  // empties the set of queued layout elements
    layoutRoots_.clear();
    // Detaches the used rebuilders from their roots but keeps them in the pool; the queue that
    // pointed to them is already empty.
    for (std::size_t i = 0; i < rebuildersUsed_; ++i) rebuilders_[i]->Reset(nullptr);
    rebuildersUsed_ = 0;
    performingLayout_ = false;

    // 4. Clipping and culling.
    for (std::size_t i = 0; i < clippers_.size(); ++i) {
        // Clipping runs before performingGraphics_ is set, so graphics that it queues are still
        // accepted for this update.
        RectMask2D* clipper = clippers_[i];
        detail::CallGuarded([clipper] { clipper->PerformClipping(); });
    }

    // 5. Graphics.
    performingGraphics_ = true;
    for (int stage = static_cast<int>(CanvasUpdate::PreRender);
         stage < static_cast<int>(CanvasUpdate::MaxUpdateValue); ++stage) {
        for (std::size_t k = 0; k < graphicQueue_.size(); ++k) {
            // Graphics keep their queue order. The queue cannot grow here, but an entry may become
            // invalid between stages.
            const Entry entry = graphicQueue_[k];
            if (!Valid(entry)) continue;
            detail::CallGuarded([&] { entry.element->Rebuild(static_cast<CanvasUpdate>(stage)); });
        }
    }
    for (std::size_t k = 0; k < graphicQueue_.size(); ++k) {
        const Entry entry = graphicQueue_[k];
        if (Valid(entry)) detail::CallGuarded([&] { entry.element->GraphicUpdateComplete(); });
    }
    lastGraphicCount_ = static_cast<int>(graphicQueue_.size());
    graphicQueue_.clear();
    ++graphicPass_;
    performingGraphics_ = false;
    performing_ = false;
}

}  // namespace tessary
