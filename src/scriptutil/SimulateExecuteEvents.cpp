/*
 * Simulates a click by finding a screen point, raycasting there and sending a click event to the
 * topmost object. The object-based calls go through Target for the point, TopmostAt for the hit
 * and IsSelfOrBelow to make sure nothing else covers the object; the point-based ExecuteClick
 * needs only the raycast. The pointer record and result list are static and shared by these calls,
 * so they must not run on several threads at once.
 */
#include "scriptutil/SimulateExecuteEvents.h"

#include <stdexcept>
#include <string>

#include "platform/events/EventHandlers.h"
#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace tessary {

std::unique_ptr<PointerEventData> SimulateExecuteEvents::eventData_;
std::vector<RaycastResult> SimulateExecuteEvents::results_;

namespace {

GraphicRaycaster& RequireRaycaster(GraphicRaycaster* raycaster) {
    if (!raycaster) throw std::invalid_argument("SimulateExecuteEvents: graphicRaycaster is nil");
    return *raycaster;
}

bool IsSelfOrBelow(const SceneObject* hit, const SceneObject* target) {
    // A label drawn over its button is the topmost hit, yet still counts as the button. hit is
    // dereferenced here, so callers rule out null first.
    return hit == target || hit->transform()->IsChildOf(target->transform());
}

}  // namespace

SceneObject* SimulateExecuteEvents::TopmostAt(GraphicRaycaster& raycaster, const Vector2& screenPoint) {
    // The record is built with the event system current at the first raycast; later raycasts renew
    // only its position.
    if (!eventData_) eventData_ = std::make_unique<PointerEventData>(EventSystem::current());
    eventData_->position = screenPoint;
    results_.clear();
    raycaster.Raycast(*eventData_, results_);
    // Taking the front entry relies on Raycast listing the topmost hit first. The object is read
    // before the list is cleared, and no result stays in the shared list after the call.
    SceneObject* hit = results_.empty() ? nullptr : results_.front().object();
    results_.clear();
    return hit;
}

SceneObject* SimulateExecuteEvents::Target(Object* obj, Camera* camera, Vector2& screenPoint) {
    SceneObject* go = dynamic_cast<SceneObject*>(obj);
    if (!go) {
        if (auto* component = dynamic_cast<Component*>(obj)) go = component->sceneObject();
    }
    // A null obj ends here too, since dynamic_cast of null gives null, and the message then says
    // nil.
    if (!go)
        throw std::invalid_argument(std::string("SimulateClick error!Unknown obj type:") +
                                    (obj ? obj->name() : std::string("nil")));
    Vector3 centre = go->transform()->position();
    if (RectTransform* rect = RectTransform::Of(go->transform())) {
        // The rectangle's middle, whatever its pivot.
        const Vector2 pivot = rect->pivot();
        const Vector3 scale = rect->lossyScale();
        const Rect r = rect->rect();
        // With pivot.x 0, scale.x 2 and width 100 the position is the left edge, and subtracting
        // (0 - 0.5) * 2 * 100 = -100 moves it right by half the scaled width. A pivot of 0.5
        // leaves it where it is.
        centre.x -= (pivot.x - 0.5f) * scale.x * r.width;
        centre.y -= (pivot.y - 0.5f) * scale.y * r.height;
    }
    screenPoint = RectTransformUtility::WorldToScreenPoint(camera, centre);
    return go;
}

bool SimulateExecuteEvents::Click(SceneObject* hit) {
    // Handlers get a record of their own, so they cannot alter the shared one used for raycasts.
    PointerEventData click(EventSystem::current());
    return ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(hit, click, &ExecuteEvents::pointerClickHandler) !=
           nullptr;
}

bool SimulateExecuteEvents::CanExecute(GraphicRaycaster* graphicRaycaster, Camera* camera, Object* obj) {
    GraphicRaycaster& raycaster = RequireRaycaster(graphicRaycaster);
    Vector2 point;
    SceneObject* target = Target(obj, camera, point);
    SceneObject* hit = TopmostAt(raycaster, point);
    return hit && IsSelfOrBelow(hit, target);
}

bool SimulateExecuteEvents::ExecuteClick(GraphicRaycaster* graphicRaycaster, Camera* camera, Object* obj) {
    GraphicRaycaster& raycaster = RequireRaycaster(graphicRaycaster);
    Vector2 point;
    SceneObject* target = Target(obj, camera, point);
    SceneObject* hit = TopmostAt(raycaster, point);
    if (!hit || !IsSelfOrBelow(hit, target)) return false;
    // The event goes to the element actually hit, which may be a descendant of target, and not to
    // target itself.
    return Click(hit);
}

bool SimulateExecuteEvents::ExecuteClick(GraphicRaycaster* graphicRaycaster, const Vector2& pos) {
    SceneObject* hit = TopmostAt(RequireRaycaster(graphicRaycaster), pos);
    return hit && Click(hit);
}

void SimulateExecuteEvents::Reflect(ClassBuilder<SimulateExecuteEvents>& c) {
    c.Doc("Clicks UI elements from code, through the same raycast as a real click.");
    c.StaticMethod("CanExecute", &SimulateExecuteEvents::CanExecute)
        .Args({"graphicRaycaster", "camera", "obj"})
        .Doc("whether a click at obj's centre lands on obj or below it");
    // Both overloads share one script name and differ in argument count, three against two; the
    // casts pick which function each entry binds.
    c.StaticMethod("ExecuteClick",
                   static_cast<bool (*)(GraphicRaycaster*, Camera*, Object*)>(&SimulateExecuteEvents::ExecuteClick))
        .Args({"graphicRaycaster", "camera", "obj"})
        .Doc("clicks obj when it is the topmost element at its centre; whether something handled it");
    c.StaticMethod("ExecuteClick",
                   static_cast<bool (*)(GraphicRaycaster*, const Vector2&)>(&SimulateExecuteEvents::ExecuteClick))
        .Args({"graphicRaycaster", "pos"})
        .Doc("clicks the topmost element at the screen point");
}

}  // namespace tessary
