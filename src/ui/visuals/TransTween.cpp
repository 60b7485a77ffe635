/*
 * Plays a node from one pose to another with two pieces of state: curtime, the seconds played, and
 * isFinish, which makes Update idle. Reset puts the node on the start pose and arms the play; each
 * Update then turns curtime into a fraction and applies the pose for it.
 */
#include "ui/visuals/TransTween.h"

#include <algorithm>

#include "platform/math/Quaternion.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace tessary {

// Leaves isFinish to the caller: Awake idles after it, Reset plays.
void TransTween::ApplyStart() {
    transform()->SetLocalPosition(frompos);
    transform()->SetEulerAngles(fromquatation);
    curtime = 0.0f;
}

void TransTween::Awake() {
    ApplyStart();
    isFinish = true;
}

void TransTween::Reset() {
    ApplyStart();
    isFinish = false;
}

// During a play the next Update overwrites this pose, as the clock is not moved.
void TransTween::SetDestination() {
    transform()->SetLocalPosition(topos);
    transform()->SetEulerAngles(toquatation);
}

void TransTween::Update() {
    if (isFinish) return;
    if (smoothtime <= 0.0f) {
        // Nothing to play over: the end pose, then idle.
        SetDestination();
        curtime = 0.0f;
        isFinish = true;
        return;
    }
    if (curtime < smoothtime) {
        const float dt = static_cast<float>(world()->time().deltaTime());
        // The clamp makes the last fraction exactly 1: with smoothtime 0.5, curtime 0.4 and a 0.2
        // s frame, 0.6 is cut to 0.5.
        curtime = std::min(std::max(curtime + dt, 0.0f), smoothtime);
        const float t = curtime / smoothtime;
        transform()->SetLocalPosition(Vector3::Slerp(frompos, topos, t));
        // The angles are blended as plain vectors, not as rotations, so (0, 350, 0) to (0, 10, 0)
        // passes through 180 degrees instead of taking the short way over 0.
        transform()->SetEulerAngles(Vector3::Slerp(fromquatation, toquatation, t));
    } else {
        curtime = 0.0f;
        isFinish = true;
    }
}

void TransTween::Reflect(ClassBuilder<TransTween>& c) {
    c.Doc("Moves and turns its node from a start pose to an end pose over smoothtime seconds.");
    c.Field("frompos", &TransTween::frompos).Doc("start local position");
    c.Field("topos", &TransTween::topos).Doc("end local position");
    c.Field("fromquatation", &TransTween::fromquatation).Doc("start rotation, Euler degrees");
    c.Field("toquatation", &TransTween::toquatation).Doc("end rotation, Euler degrees");
    c.Field("smoothtime", &TransTween::smoothtime).Doc("seconds of play");
    c.Field("curtime", &TransTween::curtime, kUsageScript);
    c.Field("isFinish", &TransTween::isFinish, kUsageScript);
    c.Method("Reset", &TransTween::Reset).Doc("start pose, then play");
    c.Method("SetDestination", &TransTween::SetDestination).Doc("end pose at once");
}

}  // namespace tessary
