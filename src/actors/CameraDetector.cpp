/*
 * Start and OnDestroy run the same search with opposite flags, so the main camera is switched only
 * if a deeper child camera is found at that moment.
 */
#include "actors/CameraDetector.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace tessary {

void CameraDetector::Apply(bool enable) {
    SceneObject* mainObject = world()->FindWithTag("MainCamera");
    Camera* main = mainObject ? mainObject->GetComponent<Camera>() : nullptr;
    if (!main) return;
    for (Camera* own : sceneObject()->GetComponentsInChildren<Camera>(true)) {
        // Equal depth does not count, and one match is enough.
        if (own != main && own->depth() > main->depth()) {
            main->SetEnabled(enable);
            return;
        }
    }
}

void CameraDetector::Start() { Apply(false); }

void CameraDetector::OnDestroy() {
    // Without a Start, nothing was switched off.
    if (started()) Apply(true);
}

}  // namespace tessary
