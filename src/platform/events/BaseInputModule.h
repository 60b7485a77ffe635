#pragma once
// BaseInputModule: turns the frame's input into events for the event system on the same object.
// EventSystem::Tick calls UpdateModule on every module, then Process on the current one.
#include <vector>

#include "platform/events/BaseEventData.h"
#include "platform/events/PointerEventData.h"
#include "platform/events/RaycastResult.h"
#include "platform/input/InputState.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class EventSystem;

class BaseInputModule : public Behaviour {
    TESSARY_COMPONENT(BaseInputModule, Behaviour)

public:
    virtual void Process() = 0;
    virtual bool IsModuleSupported() const { return true; }
    virtual bool ShouldActivateModule() const { return isActiveAndEnabled(); }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsPointerOverGameObject(int /*pointerId*/) const { return false; }

    // The event system on this object (null when there is none).
    EventSystem* eventSystem() const;
    // The input read by the module: the override when set, else the world's input.
    InputState* input() const;
    // Tests and tools can feed a module from another input state; null restores the world's.
    void SetInputOverride(InputState* input) { inputOverride_ = input; }

    // The first hit with an object, or an empty result.
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    // Left, Up, Right or Down by the larger component; None inside the dead zone (squared length
    // of (x, y) at most deadZone squared).
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
    // The nearest object that is an ancestor-or-self of both, or null.
    static SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b);

protected:
    BaseInputModule() = default;
    void OnEnable() override;
    void OnDisable() override;

    // Sends exit to the objects the pointer left and enter to the ones it entered, walking from the
    // old and the new target up to (not including) their common root; a null target exits every
    // hovered object. Updates pointerEnter and hovered.
    void HandlePointerExitAndEnter(PointerEventData& eventData, SceneObject* newEnterTarget);
    // Reused records, reset on each call.
    BaseEventData& GetBaseEventData();
    AxisEventData& GetAxisEventData(float x, float y, float deadZone);

    std::vector<RaycastResult> raycastResultCache_;

private:
    InputState* inputOverride_ = nullptr;
    BaseEventData baseEventData_;
    AxisEventData axisEventData_;
};

}  // namespace tessary
