/*
 * Collects the graphics of one canvas that lie under a pointer position and appends them to a
 * shared result list, highest depth first. A call first rejects positions outside the screen or
 * camera viewport, then filters the canvas's graphics into a scratch list, refreshes their depths,
 * sorts them and turns the survivors into hits. Whether an event camera exists decides the path:
 * without one, positions are measured against the screen and distances stay 0; with one, a ray
 * through the pointer gives distance and world position.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>
#include <climits>

#include "platform/app/Application.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ReflectionUsage.h"

namespace tessary {
namespace {

// The canvas whose numbering the depths of `canvas` belong to.
Canvas* SortingRoot(Canvas* canvas) {
    // Stops at the nearest canvas that overrides sorting, or at the outermost one. The result is
    // null only when the argument is.
    while (canvas && !canvas->overrideSorting()) {
        Canvas* parent = canvas->parentCanvas();
        if (!parent) break;
        canvas = parent;
    }
    return canvas;
}

}  // namespace

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

// A null result is meaningful: Raycast then works in plain screen coordinates. Modes other than
// the two screen space ones fall back to the main camera when the canvas has none of its own.
Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* c = canvas();
    if (!c) return nullptr;
    const RenderMode mode = c->renderMode();
    if (mode == RenderMode::ScreenSpaceOverlay ||
        (mode == RenderMode::ScreenSpaceCamera && !c->worldCamera()))
        return nullptr;
    return c->worldCamera() ? c->worldCamera() : Camera::main();
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* c = canvas();
    return c && c->renderMode() == RenderMode::ScreenSpaceOverlay ? c->sortingOrder() : INT_MIN;
}

// Unlike sortOrderPriority, which looks at this canvas's own mode, this reads both the mode and
// the order from the root canvas.
int GraphicRaycaster::renderOrderPriority() const {
    const Canvas* c = canvas();
    if (!c) return INT_MIN;
    const Canvas* root = c->rootCanvas();
    return root->renderMode() == RenderMode::ScreenSpaceOverlay ? root->renderOrder() : INT_MIN;
}

BaseRaycaster* GraphicRaycaster::rootRaycaster() {
    BaseRaycaster* top = this;
    // The walk doesn't stop at the first match: each raycaster found higher up replaces the last,
    // so the outermost wins. With none above, the result is this object.
    for (const Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent()) {
        if (BaseRaycaster* r = t->sceneObject()->GetComponent<BaseRaycaster>()) top = r;
    }
    return top;
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    // Cleared before the early returns, so graphics from the previous call can't linger in the
    // list after a miss.
    sorted_.clear();
    Canvas* c = canvas();
    if (!c || c->graphics().empty()) return;
    const Camera* camera = eventCamera();
    const Vector2 position = eventData.position;

    // Outside the screen (or the camera's view) nothing is hit.
    Vector2 viewport;
    if (!camera) {
        const Screen& screen = Application::Current().screen();
        viewport = Vector2(position.x / static_cast<float>(screen.width()),
                           position.y / static_cast<float>(screen.height()));
    } else {
        viewport = Vector2(camera->ScreenToViewportPoint(Vector3(position.x, position.y, 0.0f)));
    }
    // Both edges count as inside: on a screen 800 wide, x = 800 gives 1.0 and passes.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f) return;
    const Ray ray = camera ? camera->ScreenPointToRay(position) : Ray();

    for (Graphic* g : c->graphics()) {
        if (!g->raycastTarget() || g->cull()) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt ||
            !RectTransformUtility::RectangleContainsScreenPoint(*rt, position, camera, g->raycastPadding()))
            continue;
        // The depth tested is that of the rect transform's position, not of the point under the
        // pointer.
        if (camera && camera->WorldToScreenPoint(rt->position()).z > camera->farClipPlane()) continue;
        if (g->Raycast(position, camera)) sorted_.push_back(g);
    }
    if (sorted_.empty()) return;
    // Depths are read by the erase, the sort and the hits below, so they must be brought up to
    // date first, from the canvas that owns the numbering.
    if (Canvas* root = SortingRoot(c)) root->UpdateDepths();
    std::erase_if(sorted_, [](const Graphic* g) { return g->depth() == -1; });
    // The stable sort leaves graphics of equal depth in the order the canvas lists them.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });

    const int displayIndex = camera ? 0 : c->targetDisplay();
    for (Graphic* g : sorted_) {
        const Transform* t = g->transform();
        if (ignoreReversedGraphics_) {
            bool facing = true;
            if (!camera) {
                // This is the z component of the graphic's forward. A half turn about y makes it
                // -1, so the graphic is dropped; an edge-on graphic gives 0 and is dropped too.
                facing = Vector3::Dot(Vector3::forward(), t->rotation() * Vector3::forward()) > 0.0f;
            } else {
                const Transform* ct = camera->transform();
                // Facing is judged from the point on the near plane straight ahead of the camera,
                // not from the camera's own position. Here a result of exactly 0 still counts as
                // facing.
                const Vector3 cameraForward = ct->rotation() * Vector3::forward() * camera->nearClipPlane();
                facing = Vector3::Dot(t->position() - ct->position() - cameraForward, t->forward()) >= 0.0f;
            }
            if (!facing) continue;
        }
        float distance = 0.0f;
        const Vector3 forward = t->forward();
        if (camera && c->renderMode() != RenderMode::ScreenSpaceOverlay) {
            // Solves for where the ray meets the graphic's plane. With forward (0, 0, 1), a plane
            // 10 units ahead in z and a ray direction whose z is 0.8, the distance is 10 / 0.8 =
            // 12.5.
            distance =
                Vector3::Dot(forward, t->position() - ray.origin()) / Vector3::Dot(forward, ray.direction());
            if (distance < 0.0f) continue;
        }
        RaycastResult hit;
        hit.gameObject = g->sceneObject();
        hit.module = this;
        hit.distance = distance;
        hit.screenPosition = position;
        hit.displayIndex = displayIndex;
        // Counts entries already in the list, including those present before this call, so it
        // equals the hit's position in the combined list.
        hit.index = static_cast<float>(results.size());
        hit.depth = g->depth();
        hit.sortingLayer = c->sortingLayerID();
        hit.sortingOrder = c->sortingOrder();
        hit.worldPosition = ray.origin() + ray.direction() * distance;
        hit.worldNormal = -forward;
        results.push_back(hit);
    }
}

// ---- reflection
void GraphicRaycaster::Reflect(ClassBuilder<GraphicRaycaster>& c) {
    using ui_detail::kSetting;
    c.Doc("The event system's view of one canvas.");
    c.Property("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics,
               &GraphicRaycaster::SetIgnoreReversedGraphics)
        .Usage(kSetting);
    c.Property("eventCamera", &GraphicRaycaster::eventCamera);
    c.Property("sortOrderPriority", &GraphicRaycaster::sortOrderPriority);
    c.Property("renderOrderPriority", &GraphicRaycaster::renderOrderPriority);
}

}  // namespace tessary
