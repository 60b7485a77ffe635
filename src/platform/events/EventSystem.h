#pragma once
// EventSystem: the hub of UI input. It holds the selection, asks the raycasters what lies under a
// pointer and runs the current input module once per frame in frame phase 1 (after the injected
// input was applied). Put one on an object together with an input module (StandaloneInputModule):
//
//   SceneObject* es = world.CreateObject("EventSystem");
//   es->AddComponent<EventSystem>();
//   es->AddComponent<StandaloneInputModule>();
//
// The frame step is installed in a world while the world has an enabled event system; it runs the
// world's current event system only. The current input module is the first enabled module on the
// event system's object whose IsModuleSupported and ShouldActivateModule say yes; a change of
// module deactivates the old one and activates the new one.
//
// RaycastAll order (the first result is the topmost):
//   1. hits of different raycasters: the raycaster whose event camera has the greater depth (when
//      both have cameras), then the greater sortOrderPriority, then the greater renderOrderPriority;
//   2. the greater sortingLayer, then the greater sortingOrder;
//   3. the greater depth (draw order), when both raycasters have the same root raycaster;
//   4. the smaller distance;
//   5. raycaster registration order, then the order of the raycaster's own results.
#include <vector>

#include "platform/events/BaseEventData.h"
#include "platform/events/PointerEventData.h"
#include "platform/events/RaycastResult.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class BaseInputModule;
class BaseRaycaster;

class EventSystem : public Behaviour {
    TESSARY_COMPONENT(EventSystem, Behaviour)

public:
    // The current world's event system: the one made current, else the first enabled one (enable
    // order). With no current world, across all worlds. Null when there is none.
    static EventSystem* current();
    // Makes an enabled event system the current one of its world.
    static void SetCurrent(EventSystem* eventSystem);

    // Pixels the pointer must move from the press position before a drag begins (default 10).
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }
    // Move, submit and cancel events from the keyboard to the selected object (default true).
    bool sendNavigationEvents() const { return sendNavigationEvents_; }
    void SetSendNavigationEvents(bool send) { sendNavigationEvents_ = send; }

    SceneObject* currentSelectedGameObject() const { return selected_.TryGet(); }
    // Selected when the event system is first enabled.
    SceneObject* firstSelectedGameObject() const { return firstSelected_.TryGet(); }
    void SetFirstSelectedGameObject(SceneObject* object) { firstSelected_ = object; }
    // Sends deselect to the previous selection and select to the new one (with `eventData`, or a
    // fresh BaseEventData). Selecting from inside a select/deselect handler logs
    // "Attempting to select <name> while already selecting an object." and changes nothing.
    void SetSelectedGameObject(SceneObject* selected, BaseEventData* eventData = nullptr);
    bool alreadySelecting() const { return selecting_; }

    // Whether the pointer (default: the left mouse button's pointer) was over an object that the
    // raycasters hit, as of the last input-module step.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(int pointerId) const;

    // Every registered raycaster of this world that is active and enabled, merged and sorted
    // (top of this file); index is renumbered per raycaster. Clears `results` first.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
    // The RaycastAll order as a strict weak ordering ("a is above b").
    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

    BaseInputModule* currentInputModule() const;
    // Re-reads the input modules of the object and lets each one update (run by the frame step).
    void UpdateModules();
    // One frame of event processing (the frame step calls it on the current event system).
    void Tick();

    // Whether the application has focus; events are processed only while it has (default true).
    bool isFocused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct KeyedResult {
        RaycastResult result;
        int order;
    };
    void ChangeModule(BaseInputModule* module);

    int pixelDragThreshold_ = 10;
    bool sendNavigationEvents_ = true;
    bool focused_ = true;
    bool selecting_ = false;
    Handle<SceneObject> selected_;
    Handle<SceneObject> firstSelected_;
    Handle<BaseInputModule> currentModule_;
    std::vector<Handle<BaseRaycaster>> raycasterScratch_;
    std::vector<KeyedResult> keyedScratch_;
};

}  // namespace tessary
