/*
 * Builds a tween sequence for each kind of flight and passes it to Run, which attaches the end
 * callback and records the sequence as the newest. The callback is the one place where a flight is
 * closed: it clears the record if it still names that flight, then calls and releases the script
 * function. KillAction and IsTweening work on the recorded sequence alone.
 */
#include "actors/CameraTweenAction.h"

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"

namespace tessary {
namespace {

// Only exactly -1 selects moveTime: (2, -1) gives 2, while (2, 0) keeps 0.
float RotationTime(float moveTime, float rotationTime) { return rotationTime == -1.0f ? moveTime : rotationTime; }

}  // namespace

// The target's pose is read once, here, so a target that moves later is not followed. A null
// target starts no flight, and luaFunc is then not called.
void CameraTweenAction::TweenAction(Transform* target, LuaFunction luaFunc, float moveTime, float rotationTime) {
    if (!target) return;
    Sequence seq = Tweens::Sequence();
    seq.Append(TweenMove(transform(), target->position(), moveTime));
    seq.Join(TweenRotateQuaternion(transform(), target->rotation(), RotationTime(moveTime, rotationTime)));
    Run(seq, std::move(luaFunc));
}

// Nothing turns in this overload, so rotationTime has no effect.
void CameraTweenAction::TweenAction(const Vector3& position, LuaFunction luaFunc, float moveTime,
                                    float /*rotationTime*/) {
    Sequence seq = Tweens::Sequence();
    seq.Append(TweenMove(transform(), position, moveTime));
    Run(seq, std::move(luaFunc));
}

void CameraTweenAction::TweenAction(const Vector3& position, const Vector3& rotate, LuaFunction luaFunc,
                                    float moveTime, float rotationTime) {
    Sequence seq = Tweens::Sequence();
    seq.Append(TweenMove(transform(), position, moveTime));
    seq.Join(TweenRotate(transform(), rotate, RotationTime(moveTime, rotationTime)));
    Run(seq, std::move(luaFunc));
}

void CameraTweenAction::Run(Sequence seq, LuaFunction luaFunc) {
    seq.SetTarget(MakeTweenTarget(transform()));
    // The component may be destroyed before the flight ends; the script function is called even
    // then.
    Handle<CameraTweenAction> self = this;
    // A natural end fires the kill callback too, so this one step serves both endings.
    seq.OnKill([self, seq, luaFunc]() mutable {
        // The record is cleared before the script function runs, so the script sees no running
        // flight and may start a new one without having it wiped here. If flight B replaced A, the
        // end of A finds B recorded and leaves it.
        if (CameraTweenAction* action = self.TryGet(); action && action->sequence == seq) {
            action->sequence = Sequence();
        }
        if (luaFunc) {
            luaFunc.Call();
            luaFunc.Release();
        }
    });
    sequence = seq;
}

// Reaches the newest flight only; an older one that still runs keeps going to its own end.
void CameraTweenAction::KillAction() {
    if (sequence.IsActive()) sequence.Kill();
}

void CameraTweenAction::Reflect(ClassBuilder<CameraTweenAction>& c) {
    c.Doc("Flies its camera to a pose and calls a script function when the flight ends.");
    // The overloads share one script name, and each cast picks the one meant, since the bare
    // member name would be ambiguous.
    c.Method("TweenAction",
             static_cast<void (CameraTweenAction::*)(Transform*, LuaFunction, float, float)>(
                 &CameraTweenAction::TweenAction))
        .Args({"target", "luaFunc", "moveTime", "rotationTime"})
        .Doc("to the target's position and rotation; rotationTime -1 means moveTime");
    c.Method("TweenAction",
             static_cast<void (CameraTweenAction::*)(const Vector3&, LuaFunction, float, float)>(
                 &CameraTweenAction::TweenAction))
        .Args({"position", "luaFunc", "moveTime", "rotationTime"})
        .Doc("moves only");
    c.Method("TweenAction",
             static_cast<void (CameraTweenAction::*)(const Vector3&, const Vector3&, LuaFunction, float, float)>(
                 &CameraTweenAction::TweenAction))
        .Args({"position", "rotate", "luaFunc", "moveTime", "rotationTime"})
        .Doc("moves and turns to the Euler angles rotate");
    c.Method("KillAction", &CameraTweenAction::KillAction).Doc("kills the running flight (its function is called)");
    c.Property("IsTweening", &CameraTweenAction::IsTweening);
}

}  // namespace tessary
