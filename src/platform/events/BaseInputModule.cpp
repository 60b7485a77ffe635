/*
 * Shared groundwork for input modules: finding the event system and input, classifying moves, and
 * telling objects when a pointer leaves or enters them. Enabling or disabling a module makes the
 * event system on its object choose again at once. HandlePointerExitAndEnter carries its state
 * between calls in the event record's pointerEnter and hovered.
 */
#include "platform/events/BaseInputModule.h"

#include <algorithm>
#include <cmath>

#include "platform/events/EventSystem.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/scene/World.h"

namespace tessary {

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

InputState* BaseInputModule::input() const {
    if (inputOverride_) return inputOverride_;
    World* w = world();
    return w ? &w->input() : nullptr;
}

void BaseInputModule::OnEnable() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

void BaseInputModule::OnDisable() {
    // Let the event system pick another module now rather than keep processing a disabled one.
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates) {
    for (const RaycastResult& r : candidates) {
        if (!r.gameObject.IsNull()) return r;
    }
    return {};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
    // Comparing squares avoids a square root. With a dead zone of 0.6 the limit is 0.36: (0.3,
    // 0.4) gives 0.25 and None, (0.5, 0.5) gives 0.5 and passes. Equal components count as
    // vertical, so the latter is Up.
    if (Vector2(x, y).sqrMagnitude() < deadZone * deadZone) return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

SceneObject* BaseInputModule::FindCommonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b || a->IsDestroyed() || b->IsDestroyed()) return nullptr;
    // Walking up from `a` in the outer loop makes the first match the nearest common ancestor. For
    // Canvas/Panel/Button and Canvas/Panel/Icon it is Panel.
    for (Transform* ta = a->transform(); ta; ta = ta->parent()) {
        for (Transform* tb = b->transform(); tb; tb = tb->parent()) {
            if (ta == tb) return ta->sceneObject();
        }
    }
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& eventData, SceneObject* newEnterTarget) {
    if (newEnterTarget && newEnterTarget->IsDestroyed()) newEnterTarget = nullptr;
    SceneObject* oldEnter = eventData.pointerEnter.TryGet();
    if (!newEnterTarget || !oldEnter) {
        // The list is moved out first, so a handler that changes eventData.hovered cannot disturb
        // this loop.
        const std::vector<Handle<SceneObject>> hovered = std::move(eventData.hovered);
        eventData.hovered.clear();
        for (const Handle<SceneObject>& h : hovered) {
            ExecuteEvents::Execute(h.TryGet(), eventData, &ExecuteEvents::pointerExitHandler);
        }
        if (!newEnterTarget) {
            eventData.pointerEnter = nullptr;
            return;
        }
        oldEnter = nullptr;
    }
    if (oldEnter == newEnterTarget) return;

    // Chains are collected before any handler runs: handlers may destroy or re-parent objects.
    SceneObject* commonRoot = FindCommonRoot(oldEnter, newEnterTarget);
    // Held as a handle because an exit handler may destroy the target before pointerEnter is set.
    const Handle<SceneObject> target(newEnterTarget);
    std::vector<Handle<SceneObject>> exits, enters;
    // Without a common root the walk runs to the top of the hierarchy. Moving from Panel/Button to
    // Panel itself exits Button and enters nothing, since Panel is the common root.
    for (Transform* t = oldEnter ? oldEnter->transform() : nullptr; t && t->sceneObject() != commonRoot;
         t = t->parent()) {
        exits.emplace_back(t->sceneObject());
    }
    for (Transform* t = newEnterTarget->transform(); t && t->sceneObject() != commonRoot; t = t->parent()) {
        enters.emplace_back(t->sceneObject());
    }
    for (const Handle<SceneObject>& h : exits) {
        ExecuteEvents::Execute(h.TryGet(), eventData, &ExecuteEvents::pointerExitHandler);
        auto& hovered = eventData.hovered;
        // Removed after its handler ran, so during the exit call the object is still listed as
        // hovered.
        hovered.erase(std::remove(hovered.begin(), hovered.end(), h), hovered.end());
    }
    // Set between the two passes: exit handlers still see the old target, enter handlers the new
    // one.
    eventData.pointerEnter = target;
    for (const Handle<SceneObject>& h : enters) {
        SceneObject* o = h.TryGet();
        // An earlier handler may have destroyed this object; it then gets no event and no place in
        // hovered.
        if (!o) continue;
        ExecuteEvents::Execute(o, eventData, &ExecuteEvents::pointerEnterHandler);
        eventData.hovered.push_back(h);
    }
}

BaseEventData& BaseInputModule::GetBaseEventData() {
    // Assigning a fresh record clears `used` and picks up the current event system. Callers share
    // this one record, so the next call overwrites what an earlier reference shows.
    baseEventData_ = BaseEventData(eventSystem());
    return baseEventData_;
}

AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float deadZone) {
    axisEventData_ = AxisEventData(eventSystem());
    axisEventData_.moveVector = Vector2(x, y);
    axisEventData_.moveDir = DetermineMoveDirection(x, y, deadZone);
    return axisEventData_;
}

}  // namespace tessary
