#pragma once
// PixelProcess: a colour-grading ring spreading from a target. StartChange() puts the centre at
// the target and grows the ring's radius by `changespeed` per second up to `maxDistance`;
// status Back shrinks it to 0. Every frame the child mesh renderers get the grading values, the
// radius ("_distance") and the centre ("_position") through a property block.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"

namespace tessary {

class MeshRenderer;

class PixelProcess : public Behaviour {
    TESSARY_COMPONENT(PixelProcess, Behaviour)

public:
    enum class PixelStatus : int { None = 0, Spread = 1, Back = 2 };
    static constexpr Vector3 infinity{-10000.0f, -10000.0f, -10000.0f};

    PixelStatus status = PixelStatus::None;
    int maxDistance = 9999;
    float changespeed = 10.0f;
    float redfix = 0.0f;
    float bluefix = 0.0f;
    float greenfix = 0.0f;
    float Contrast = 1.0f;
    float Saturation = 1.0f;
    Handle<SceneObject> Target;
    Vector3 TargetPosition = infinity;
    float distance = 0.0f;

    void SetTarget(SceneObject* go) { Target = go; }
    void SetTargetPosition(const Vector3& position, float d) {
        TargetPosition = position;
        distance = d;
    }
    void SetStatus(PixelStatus value) { status = value; }
    void StartChange();
    void StopChange();

    static void Reflect(ClassBuilder<PixelProcess>& c);

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<Handle<MeshRenderer>> renderers_;
    MaterialPropertyBlock block_;
};

}  // namespace tessary
