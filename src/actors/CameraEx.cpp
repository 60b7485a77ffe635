/*
 * Scales the field of view the camera already has, so a second run would compound: 60 degrees at a
 * ratio of 2 becomes 67.2.
 */
#include "actors/CameraEx.h"

#include "actors/ScreenShape.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void CameraEx::Awake() {
    if (Camera* camera = sceneObject()->GetComponent<Camera>()) {
        camera->SetFieldOfView(camera->fieldOfView() * ScreenHeightOverWidth() * 0.56f);
    }
}

}  // namespace tessary
