/*
 * Compares the screen shape with adatperfix once at start and, below it, shrinks the camera's
 * viewport.
 */
#include "actors/CameraAdapter.h"

#include "actors/ScreenShape.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

void CameraAdapter::Start() {
    screenRate = ScreenHeightOverWidth();
    isWideScreen = screenRate < adatperfix;
    if (!isWideScreen) return;
    if (Camera* camera = sceneObject()->GetComponent<Camera>()) {
        // At a rate of 1.5 the width is 0.84, and the left edge of (1 - 0.84) / 2 = 0.08 leaves
        // equal margins on both sides.
        const float w = screenRate * 0.56f;
        camera->SetRect(Rect((1.0f - w) / 2.0f, 0.0f, w, 1.0f));
    }
}

void CameraAdapter::Reflect(ClassBuilder<CameraAdapter>& c) {
    c.Doc("Narrows its camera to a centred band on wide screens.");
    c.Property("screenRate", +[](const CameraAdapter& a) { return a.screenRate; });
    c.Property("isWideScreen", +[](const CameraAdapter& a) { return a.isWideScreen; });
}

}  // namespace tessary
