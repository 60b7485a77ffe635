#pragma once
// CameraTweenAction: flies its object (a camera) to a pose with a tween sequence and tells a script
// function when the flight ends, completed or killed. The function is called once with no
// arguments and then released. A new flight does not stop a running one; `sequence` always names
// the newest, and an older flight ending later leaves it alone.
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaFunction.h"
#include "platform/tween/Tween.h"

namespace tessary {

class CameraTweenAction : public Behaviour {
    TESSARY_COMPONENT(CameraTweenAction, Behaviour)

public:
    // rotationTime -1 means moveTime.
    void TweenAction(Transform* target, LuaFunction luaFunc, float moveTime, float rotationTime);
    void TweenAction(const Vector3& position, LuaFunction luaFunc, float moveTime, float rotationTime);
    void TweenAction(const Vector3& position, const Vector3& rotate, LuaFunction luaFunc, float moveTime,
                     float rotationTime);
    void KillAction();

    // The running (newest) sequence; inactive when none runs.
    Sequence sequence;
    bool IsTweening() const { return sequence.IsActive(); }

    static void Reflect(ClassBuilder<CameraTweenAction>& c);

private:
    void Run(Sequence seq, LuaFunction luaFunc);
};

}  // namespace tessary
