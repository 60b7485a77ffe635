/*
 * Clicks through a user interface unattended, one round at a time. Update handles the pause key
 * and passes the frame time to Step, which adds it up while testing is on and starts ClickAll once
 * gap is exceeded. ClickAll gathers the targets into collectgolist and empties that list again as
 * it clicks.
 */
#include "scriptutil/AutoPvp.h"

#include "platform/input/Input.h"
#include "platform/random/Random.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Toggle.h"
#include "scriptutil/SimulateExecuteEvents.h"

namespace tessary {

void AutoPvp::Update() {
    if (Input::GetKeyUp(KeyCode::A)) {
        isTesting = !isTesting;
        // Resuming therefore waits a full gap before the first round.
        time_ = 0.0f;
    }
    Step(static_cast<float>(Time::unscaledDeltaTime()));
}

void AutoPvp::Step(float unscaledDelta) {
    if (!isTesting) return;
    time_ += unscaledDelta;
    if (time_ > gap) ClickAll();
}

int AutoPvp::ClickAll() {
    // Restarts the wait for direct calls too; time beyond gap is dropped, not carried into the
    // next round.
    time_ = 0.0f;
    collectgolist.clear();
    SceneObject* top = root.TryGet();
    if (!top) return 0;
    // Handles are stored because an earlier click can destroy a later entry. An object with both a
    // Button and a Toggle is listed twice.
    for (Button* b : top->GetComponentsInChildren<Button>(true)) collectgolist.emplace_back(b->sceneObject());
    for (Toggle* t : top->GetComponentsInChildren<Toggle>(true)) collectgolist.emplace_back(t->sceneObject());
    GraphicRaycaster* cast = raycaster.TryGet();
    Camera* camera = renderCamera.TryGet();
    int clicked = 0;
    while (!collectgolist.empty()) {
        const int pick = Random::Default().Range(0, static_cast<int>(collectgolist.size()));
        SceneObject* entry = collectgolist[pick].TryGet();
        // A click may destroy, hide or cover what is still waiting in the list.
        if (cast && entry && entry->activeInHierarchy() &&
            SimulateExecuteEvents::CanExecute(cast, camera, entry) &&
            SimulateExecuteEvents::ExecuteClick(cast, camera, entry))
            ++clicked;
        // Removed whether clicked or not, so each entry gets one try and the loop ends. Without a
        // raycaster the list just drains and the result is 0.
        collectgolist.erase(collectgolist.begin() + pick);
    }
    return clicked;
}

void AutoPvp::Reflect(ClassBuilder<AutoPvp>& c) {
    c.Doc("Clicks every reachable button and toggle below root in random order, every gap seconds.");
    c.Field("root", &AutoPvp::root).Doc("whose buttons and toggles are exercised");
    c.Field("raycaster", &AutoPvp::raycaster).Doc("the UI raycaster of root's canvas");
    c.Field("renderCamera", &AutoPvp::renderCamera).Doc("the UI camera (nil for an overlay canvas)");
    c.Field("gap", &AutoPvp::gap).Doc("seconds of real time between rounds");
    c.Field("isTesting", &AutoPvp::isTesting).Doc("releasing A flips it");
    c.Field("time_", &AutoPvp::time_, kUsageScript);
    c.Method("ClickAll", &AutoPvp::ClickAll).Doc("one round now; the number of elements clicked");
}

}  // namespace tessary
