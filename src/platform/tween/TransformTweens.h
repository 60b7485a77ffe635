#pragma once
// Transform shortcuts, engine-style, on DOTween::Manager(). Each tween targets the transform: it
// is killed with its object and found by DOKill(transform) / Kill(MakeTweenTarget(transform)).
// A null or destroyed transform logs an error and gives a null handle.
//
//   DOLocalMove(item->transform(), Vector3(0, 120, 0), 0.3f).SetEase(Ease::OutBack);
//   DOScale(icon, 1.2f, 0.1f).SetLoops(6, LoopType::Yoyo);
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"
#include "platform/tween/SceneTweenTarget.h"
#include "platform/tween/Tween.h"

namespace tessary {

// World position; the axis forms move one component while the others follow the transform.
Tweener DOMove(Handle<Transform> transform, Vector3 endValue, float duration, bool snapping = false);
Tweener DOMoveX(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener DOMoveY(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener DOMoveZ(Handle<Transform> transform, float endValue, float duration, bool snapping = false);

// Local position.
Tweener DOLocalMove(Handle<Transform> transform, Vector3 endValue, float duration, bool snapping = false);
Tweener DOLocalMoveX(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener DOLocalMoveY(Handle<Transform> transform, float endValue, float duration, bool snapping = false);
Tweener DOLocalMoveZ(Handle<Transform> transform, float endValue, float duration, bool snapping = false);

// Local scale (DOScale and DOLocalScale are the same); a float is a uniform scale.
Tweener DOScale(Handle<Transform> transform, Vector3 endValue, float duration);
Tweener DOScale(Handle<Transform> transform, float endValue, float duration);
Tweener DOLocalScale(Handle<Transform> transform, Vector3 endValue, float duration);
Tweener DOLocalScale(Handle<Transform> transform, float endValue, float duration);
Tweener DOScaleX(Handle<Transform> transform, float endValue, float duration);
Tweener DOScaleY(Handle<Transform> transform, float endValue, float duration);
Tweener DOScaleZ(Handle<Transform> transform, float endValue, float duration);

// World / local rotation to Euler angles in degrees (Fast: the shorter way on each angle).
Tweener DORotate(Handle<Transform> transform, Vector3 endEuler, float duration,
                 RotateMode mode = RotateMode::Fast);
Tweener DOLocalRotate(Handle<Transform> transform, Vector3 endEuler, float duration,
                      RotateMode mode = RotateMode::Fast);
// World / local rotation to a quaternion (slerp, the shorter arc).
Tweener DORotateQuaternion(Handle<Transform> transform, Quaternion endValue, float duration);
Tweener DOLocalRotateQuaternion(Handle<Transform> transform, Quaternion endValue, float duration);

// Kills / completes every top-level tween whose target is the transform; returns the count.
int DOKill(Handle<Transform> transform, bool complete = false);
int DOComplete(Handle<Transform> transform);

}  // namespace tessary
