/*
 * Runs one event system per world each frame, chooses its input module, tracks the selected object
 * and orders raycast hits. The input-phase hook calls TickWorld, which ticks the first active
 * system of that world; Tick then refreshes the modules and lets the current one process input.
 * The list of enabled systems is shared by all worlds, and its order decides which system is
 * current. Handlers may call back in here, so selection has a re-entry guard and raycasters are
 * held as handles.
 */
#include "platform/events/EventSystem.h"

#include <algorithm>
#include <climits>

#include "platform/events/BaseInputModule.h"
#include "platform/events/BaseRaycaster.h"
#include "platform/events/ExecuteEvents.h"
#include "platform/events/PointerInputModule.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/WorldPhaseHook.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Enabled event systems of every world; the first one of a world is its current one.
std::vector<EventSystem*>& Enabled() {
    static std::vector<EventSystem*> systems;
    return systems;
}

void TickWorld(World& world) {
    for (EventSystem* es : Enabled()) {
        if (es->world() == &world && es->isActiveAndEnabled()) {
            es->Tick();
            // Leaving right after Tick also matters for the loop: handlers run by Tick may enable
            // or disable systems, which changes the list being walked.
            return;
        }
    }
}

detail::WorldPhaseHook& InputHook() {
    // One hook serves all event systems. OnEnable acquires it for the system's world and OnDisable
    // releases it, so the two calls must stay paired.
    static detail::WorldPhaseHook hook(FramePhase::Input, 0, &TickWorld);
    return hook;
}

// Negative: a above b; positive: b above a; 0: same place. Final keys: raycaster order, then index.
int Compare(const RaycastResult& a, int orderA, const RaycastResult& b, int orderB) {
    BaseRaycaster* ma = a.module.TryGet();
    BaseRaycaster* mb = b.module.TryGet();
    if (ma != mb) {
        const Camera* ca = ma ? ma->eventCamera() : nullptr;
        const Camera* cb = mb ? mb->eventCamera() : nullptr;
        // Camera depth decides only when both raycasters have a camera and the depths differ;
        // otherwise the priorities below do.
        if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth() ? -1 : 1;
        // A hit without a raycaster gets INT_MIN, the same as a raycaster that states no priority.
        const int sa = ma ? ma->sortOrderPriority() : INT_MIN, sb = mb ? mb->sortOrderPriority() : INT_MIN;
        if (sa != sb) return sa > sb ? -1 : 1;
        const int ra = ma ? ma->renderOrderPriority() : INT_MIN,
                  rb = mb ? mb->renderOrderPriority() : INT_MIN;
        if (ra != rb) return ra > rb ? -1 : 1;
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer ? -1 : 1;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder ? -1 : 1;
    // Depth is compared only between hits whose raycasters share a root; otherwise the comparison
    // moves on to distance, where the nearer hit wins.
    if (a.depth != b.depth && ma && mb && ma->rootRaycaster() == mb->rootRaycaster()) {
        return a.depth > b.depth ? -1 : 1;
    }
    if (a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
    if (orderA != orderB) return orderA < orderB ? -1 : 1;
    if (a.index != b.index) return a.index < b.index ? -1 : 1;
    return 0;
}

}  // namespace

EventSystem* EventSystem::current() {
    const World* w = World::Current();
    for (EventSystem* es : Enabled()) {
        // Without a current world, the first active system of any world is taken.
        if ((!w || es->world() == w) && es->isActiveAndEnabled()) return es;
    }
    return nullptr;
}

void EventSystem::SetCurrent(EventSystem* eventSystem) {
    auto& list = Enabled();
    auto it = std::find(list.begin(), list.end(), eventSystem);
    if (it == list.end()) {
        if (eventSystem) Log::Error("EventSystem.current can only be set to an enabled event system");
        return;
    }
    // Moves the chosen system to the front and keeps the others in order: choosing C in [A, B, C]
    // gives [C, A, B]. Systems of other worlds keep their relative order, so their current one
    // does not change.
    std::rotate(list.begin(), it, it + 1);
}

void EventSystem::OnEnable() {
    Enabled().push_back(this);
    if (World* w = world()) InputHook().Acquire(*w);
}

void EventSystem::OnDisable() {
    // Done first so that the active module is deactivated while this system is still listed.
    ChangeModule(nullptr);
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (World* w = world()) InputHook().Release(*w);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData* eventData) {
    // True while the handlers below run: a handler that tries to select something else gets an
    // error and its request is dropped, which prevents nested selection changes.
    if (selecting_) {
        Log::Error(Format("Attempting to select {0} while already selecting an object.",
                          selected ? selected->name() : std::string("null")));
        return;
    }
    selecting_ = true;
    SceneObject* previous = selected_.TryGet();
    if (selected == previous) {
        selecting_ = false;
        return;
    }
    BaseEventData fresh(this);
    BaseEventData& data = eventData ? *eventData : fresh;
    ExecuteEvents::Execute(previous, data, &ExecuteEvents::deselectHandler);
    // Changed between the two events: the deselect handler still finds the old object selected,
    // the select handler already finds the new one.
    selected_ = selected;
    ExecuteEvents::Execute(selected, data, &ExecuteEvents::selectHandler);
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    return IsPointerOverGameObject(PointerInputModule::kMouseLeftId);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const BaseInputModule* module = currentInputModule();
    return module && module->IsPointerOverGameObject(pointerId);
}

// Replaces `results` with the hits of all active raycasters in this world, topmost first.
// Raycasters must only append to the list, because the copy back at the end relies on it matching
// keyedScratch_ in length.
void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    // Copied first: a raycaster could enable or disable others while it runs. Both scratch lists keep
    // their capacity, so a steady frame allocates nothing here.
    raycasterScratch_.clear();
    BaseRaycaster::AppendRegistered(world(), raycasterScratch_);
    keyedScratch_.clear();
    int order = 0;
    for (const Handle<BaseRaycaster>& handle : raycasterScratch_) {
        BaseRaycaster* raycaster = handle.TryGet();
        // Checked again here because a raycaster that ran earlier may have destroyed or disabled
        // this one. A skipped raycaster uses up no order number.
        if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
        const std::size_t start = results.size();
        raycaster->Raycast(eventData, results);
        for (std::size_t i = start; i < results.size(); ++i) {
            // Compare reads camera and priorities through the module, so a hit that left it empty
            // gets its raycaster here.
            if (results[i].module.IsNull()) results[i].module = raycaster;
            // The index restarts for each raycaster. If the first yields two hits and the second
            // one, their (order, index) keys are (0, 0), (0, 1) and (1, 0).
            results[i].index = static_cast<float>(i - start);
            keyedScratch_.push_back({results[i], order});
        }
        ++order;
    }
    std::stable_sort(keyedScratch_.begin(), keyedScratch_.end(),
                     [](const KeyedResult& a, const KeyedResult& b) {
                         return Compare(a.result, a.order, b.result, b.order) < 0;
                     });
    for (std::size_t i = 0; i < keyedScratch_.size(); ++i) results[i] = keyedScratch_[i].result;
}

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
    // Both orders are 0, so registration order plays no part here and full ties fall to the index
    // alone.
    return Compare(a, 0, b, 0) < 0;
}

BaseInputModule* EventSystem::currentInputModule() const { return currentModule_.TryGet(); }

void EventSystem::ChangeModule(BaseInputModule* module) {
    BaseInputModule* old = currentModule_.TryGet();
    if (old == module) return;
    // The old module is deactivated while it is still the current one, and the new one is
    // activated once it is current, so each sees itself in currentInputModule().
    if (old) old->DeactivateModule();
    currentModule_ = module;
    if (module) module->ActivateModule();
}

// Also called when a module on the same object is enabled or disabled, so UpdateModule can run
// more than once in a frame.
void EventSystem::UpdateModules() {
    SceneObject* object = sceneObject();
    if (!object) return;
    if (!isActiveAndEnabled()) {
        ChangeModule(nullptr);
        return;
    }
    std::vector<BaseInputModule*> modules = object->GetComponents<BaseInputModule>();
    // All enabled modules are updated before any is asked whether it should activate, so the
    // answers can rest on this frame's input.
    for (BaseInputModule* m : modules) {
        if (m->isActiveAndEnabled()) m->UpdateModule();
    }
    BaseInputModule* chosen = nullptr;
    for (BaseInputModule* m : modules) {
        if (m->isActiveAndEnabled() && m->IsModuleSupported() && m->ShouldActivateModule()) {
            chosen = m;
            break;
        }
    }
    // With no module asking to be active, the first enabled and supported one is used, so input
    // still has a handler.
    if (!chosen) {
        for (BaseInputModule* m : modules) {
            if (m->isActiveAndEnabled() && m->IsModuleSupported()) {
                chosen = m;
                break;
            }
        }
    }
    ChangeModule(chosen);
}

void EventSystem::Tick() {
    if (!isActiveAndEnabled()) return;
    UpdateModules();
    // Without focus the modules are still updated and chosen, but no input is processed.
    if (!focused_) return;
    if (BaseInputModule* module = currentInputModule()) module->Process();
}

}  // namespace tessary
