#pragma once
// EffectAdaptCamera: scales an effect authored for a camera of adaptCameraFieldOfView degrees so it
// covers the same part of the view under its camera's real field of view.
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class Camera;

class EffectAdaptCamera : public Behaviour {
    TESSARY_COMPONENT(EffectAdaptCamera, Behaviour)

public:
    Handle<Camera> camera;
    float adaptCameraFieldOfView = 60.0f;
    Vector3 originScale = Vector3::one();
    float distance = 1.0f;

    void Adapt();

    static void Reflect(ClassBuilder<EffectAdaptCamera>& c);

protected:
    void OnEnable() override { Adapt(); }
};

}  // namespace tessary
