/*
 * Rescales the effect from the ratio between its camera's field of view and the authored one. This
 * happens on enable and on explicit calls to Adapt, so a later change of the field of view needs
 * another call.
 */
#include "actors/EffectAdaptCamera.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary {

void EffectAdaptCamera::Adapt() {
    Camera* cam = camera.TryGet();
    if (!cam) cam = sceneObject()->GetComponentInParent<Camera>();
    if (!cam) {
        Log::Error("obj:" + sceneObject()->name() + " EffectAdaptCamera is null");
        return;
    }
    const float fov = cam->fieldOfView();
    const float authored = adaptCameraFieldOfView;
    const float halfTan = std::tan(authored * 0.5f * Mathf::Deg2Rad);
    // The negated comparisons also reject NaN; the scale then stays as it was, with no division by
    // zero.
    if (!(authored > 0.0f) || !(std::fabs(halfTan) > 1e-6f)) return;
    // Authored at 60 and seen at 90 degrees, x is scaled by 90 / 60 = 1.5 and z by tan 45 / tan
    // 30, about 1.73. Note that originScale.y goes to z.
    transform()->SetLocalScale({fov / authored * originScale.x, 1.0f,
                                std::tan(fov * 0.5f * Mathf::Deg2Rad) / halfTan * originScale.y});
}

void EffectAdaptCamera::Reflect(ClassBuilder<EffectAdaptCamera>& c) {
    c.Doc("Scales an effect to its camera's field of view.");
    c.Field("camera", &EffectAdaptCamera::camera).Doc("the camera to adapt to (else the one among the parents)");
    c.Field("adaptCameraFieldOfView", &EffectAdaptCamera::adaptCameraFieldOfView);
    c.Field("originScale", &EffectAdaptCamera::originScale);
    c.Field("distance", &EffectAdaptCamera::distance);
    c.Method("Adapt", &EffectAdaptCamera::Adapt);
}

}  // namespace tessary
