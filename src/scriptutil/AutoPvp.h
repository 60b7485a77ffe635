#pragma once
// AutoPvp: unattended interface testing. While testing, every `gap` seconds of real time it collects
// every button and then every toggle below `root` (inactive ones too) and clicks them in random
// order through SimulateExecuteEvents, skipping those that are gone, inactive or covered. Releasing
// the A key pauses or resumes it.
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;
class GraphicRaycaster;

class AutoPvp : public Behaviour {
    TESSARY_COMPONENT(AutoPvp, Behaviour)

public:
    Handle<SceneObject> root;
    Handle<GraphicRaycaster> raycaster;
    Handle<Camera> renderCamera;
    float gap = 0.5f;
    bool isTesting = true;
    float time_ = 0.0f;
    std::vector<Handle<SceneObject>> collectgolist;

    // One frame of `unscaledDelta` seconds (what Update does).
    void Step(float unscaledDelta);
    // Collects the buttons and toggles and clicks them once, in random order; the number clicked.
    int ClickAll();

    static void Reflect(ClassBuilder<AutoPvp>& c);

protected:
    void Update() override;
};

}  // namespace tessary
