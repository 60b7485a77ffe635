#pragma once
// Transform shortcuts, engine-style, on Tweens::Manager(). Each tween targets the transform: it
// is killed with its object and found by KillTweens(transform) / Kill(MakeTweenTarget(transform)).
// A null or destroyed transform logs an error and gives a null handle.
//
//   TweenLocalMove(item->transform(), Vector3(0, 120, 0), 0.3f).SetEase(Ease::OutBack);
//   TweenScale(icon, 1.2f, 0.1f).SetLoops(6, LoopType::Yoyo);
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/Tween.h"

namespace tessary {

// World position; the axis forms move one component while the others follow the transform.
Tweener TweenMove(Handle<Transform> transform, Vector3 endValue, float duration, bool snapping = false);
Tweener TweenMoveX(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener TweenMoveY(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener TweenMoveZ(Handle<Transform> transform, float endValue, float duration, bool snapping = false);

// Local position.
Tweener TweenLocalMove(Handle<Transform> transform, Vector3 endValue, float duration, bool snapping = false);
Tweener TweenLocalMoveX(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener TweenLocalMoveY(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener TweenLocalMoveZ(Handle<Transform> transform, float endValue, float duration, bool snapping = false);

// Local scale (TweenScale and TweenLocalScale are the same); a float is a uniform scale.
Tweener TweenScale(Handle<Transform> transform, Vector3 endValue, float duration);
Tweener TweenScale(Handle<Transform> transform, float endValue, float duration);
Tweener TweenLocalScale(Handle<Transform> transform, Vector3 endValue, float duration);
Tweener TweenLocalScale(Handle<Transform> transform, float endValue, float duration);
Tweener TweenScaleX(Handle<Transform> transform, float endValue, float duration);
Tweener TweenScaleY(Handle<Transform> transform, float endValue, float duration);
Tweener TweenScaleZ(Handle<Transform> transform, float endValue, float duration);

// World / local rotation to Euler angles in degrees (Fast: the shorter way on each angle).
Tweener TweenRotate(Handle<Transform> transform, Vector3 endEuler, float duration,
                 RotateMode mode = RotateMode::Fast);
Tweener TweenLocalRotate(Handle<Transform> transform, Vector3 endEuler, float duration,
                      RotateMode mode = RotateMode::Fast);
// World / local rotation to a quaternion (slerp, the shorter arc).
Tweener TweenRotateQuaternion(Handle<Transform> transform, Quaternion endValue, float duration);
Tweener TweenLocalRotateQuaternion(Handle<Transform> transform, Quaternion endValue, float duration);

// Kills / completes every top-level tween whose target is the transform; returns the count.
int KillTweens(Handle<Transform> transform, bool complete = false);
int CompleteTweens(Handle<Transform> transform);

}  // namespace tessary
