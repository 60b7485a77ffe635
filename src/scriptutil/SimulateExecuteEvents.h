#pragma once
// SimulateExecuteEvents: clicks UI elements from code (tests, unattended runs). A simulated click
// goes through the same graphic raycast as the player's: the element's centre (or a screen point) is
// raycast with the canvas's raycaster, and only the topmost hit receives the click, so a covered
// button is not clicked. The pointer record and the result list are made once and reused.
#include <memory>
#include <vector>

#include "platform/events/PointerEventData.h"
#include "platform/events/RaycastResult.h"
#include "platform/math/Vector2.h"

namespace tessary {

class Camera;
class GraphicRaycaster;
class Object;
class SceneObject;

class SimulateExecuteEvents {
public:
    // Whether a click at obj's centre would land on obj or one of its descendants. obj is a scene
    // object or a component (standing for its object).
    static bool CanExecute(GraphicRaycaster* graphicRaycaster, Camera* camera, Object* obj);
    // Clicks obj's centre: false when the topmost hit is not obj or below it, or nothing handled it.
    static bool ExecuteClick(GraphicRaycaster* graphicRaycaster, Camera* camera, Object* obj);
    // Clicks the topmost element at the screen point; whether something handled the click.
    static bool ExecuteClick(GraphicRaycaster* graphicRaycaster, const Vector2& pos);

    static void Reflect(ClassBuilder<SimulateExecuteEvents>& c);

private:
    // The topmost object at the screen point, or null; the result list is emptied again.
    static SceneObject* TopmostAt(GraphicRaycaster& raycaster, const Vector2& screenPoint);
    // obj's object and its centre on the screen.
    static SceneObject* Target(Object* obj, Camera* camera, Vector2& screenPoint);
    static bool Click(SceneObject* hit);

    static std::unique_ptr<PointerEventData> eventData_;
    static std::vector<RaycastResult> results_;
};

}  // namespace tessary
