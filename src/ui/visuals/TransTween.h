#pragma once
// TransTween: moves and turns its node from a start pose to an end pose over `smoothtime` seconds
// (game time), on request. Positions are local, rotations world Euler angles; both follow a
// spherical interpolation (direction at a constant angular rate, length linearly). The last pose
// applied is the end pose; the frame after it the tween becomes idle. A smooth time of zero or less
// puts the node on the end pose at the next frame.
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class TransTween : public Behaviour {
    TESSARY_COMPONENT(TransTween, Behaviour)

public:
    static void Reflect(ClassBuilder<TransTween>& c);

    // Start pose, then play.
    void Reset();
    // End pose at once (play state unchanged).
    void SetDestination();

    Vector3 frompos;
    Vector3 topos;
    Vector3 fromquatation;
    Vector3 toquatation;
    float smoothtime = 0.0f;
    float curtime = 0.0f;
    bool isFinish = true;

protected:
    void Awake() override;
    void Update() override;

private:
    void ApplyStart();
};

}  // namespace tessary
