/*
 * Builds tweens that move, scale or rotate a transform through its own accessors. The public
 * functions only choose a property, an axis or a space and pass their own name for the error log;
 * Vector, Axis, Euler and Rotation do the work. Each of these refuses a null handle first, then
 * asks the shared manager for a tween and sets the transform as its target, which ties the tween
 * to the object's life and lets KillTweens and CompleteTweens find it.
 */
#include "platform/tween/TransformTweens.h"

#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"

namespace tessary {
namespace {

// Position-like properties read and written through the transform's own accessors.
enum class Property { Position, LocalPosition, LocalScale };

// The returned lambda outlives this call, so it holds its own copy of the handle rather than a
// reference.
std::function<Vector3()> Getter(Handle<Transform> t, Property p) {
    switch (p) {
        case Property::Position:
            return [t] { return t->position(); };
        case Property::LocalPosition:
            return [t] { return t->localPosition(); };
        case Property::LocalScale:
            break;
    }
    return [t] { return t->localScale(); };
}

// Must pair each property with the same accessor as Getter; a mismatch would read the start from
// one property and write to another.
std::function<void(Vector3)> Setter(Handle<Transform> t, Property p) {
    switch (p) {
        case Property::Position:
            return [t](Vector3 v) { t->SetPosition(v); };
        case Property::LocalPosition:
            return [t](Vector3 v) { t->SetLocalPosition(v); };
        case Property::LocalScale:
            break;
    }
    return [t](Vector3 v) { t->SetLocalScale(v); };
}

// On false the callers return an empty Tweener, whose chained setters find no tween and do
// nothing.
bool Usable(const Handle<Transform>& t, const char* what) {
    if (!t.IsNull()) return true;
    Log::ErrorF("{0}: the transform is null or destroyed", what);
    return false;
}

Tweener Vector(Handle<Transform> t, Property p, Vector3 end, float d, bool snapping, const char* what) {
    if (!Usable(t, what)) return Tweener();
    return Tweens::Manager().To(Getter(t, p), Setter(t, p), end, d).SetSnapping(snapping).SetTarget(t);
}

// The accessors still handle the whole vector; the constraint tells the tween which component the
// single end value belongs to.
Tweener Axis(Handle<Transform> t, Property p, AxisConstraint axis, float end, float d, bool snapping,
             const char* what) {
    if (!Usable(t, what)) return Tweener();
    return Tweens::Manager()
        .ToAxis(Getter(t, p), Setter(t, p), end, axis, d)
        .SetSnapping(snapping)
        .SetTarget(t);
}

Tweener Euler(Handle<Transform> t, bool local, Vector3 end, float d, RotateMode mode, const char* what) {
    if (!Usable(t, what)) return Tweener();
    // Declared as std::function because the two branches make lambdas of different types. The
    // accessors deal in quaternions while the end stays in degrees, so bridging the two is left to
    // ToEulerAngles.
    std::function<Quaternion()> get;
    std::function<void(Quaternion)> set;
    if (local) {
        get = [t] { return t->localRotation(); };
        set = [t](Quaternion q) { t->SetLocalRotation(q); };
    } else {
        get = [t] { return t->rotation(); };
        set = [t](Quaternion q) { t->SetRotation(q); };
    }
    return Tweens::Manager().ToEulerAngles(std::move(get), std::move(set), end, d, mode).SetTarget(t);
}

// Takes no RotateMode: a slerp follows the shorter arc, so a turn of more than 180 degrees needs
// the Euler form.
Tweener Rotation(Handle<Transform> t, bool local, Quaternion end, float d, const char* what) {
    if (!Usable(t, what)) return Tweener();
    if (local)
        return Tweens::Manager()
            .To([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, end, d)
            .SetTarget(t);
    return Tweens::Manager()
        .To([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end, d)
        .SetTarget(t);
}

}  // namespace

Tweener TweenMove(Handle<Transform> t, Vector3 end, float d, bool snapping) {
    return Vector(t, Property::Position, end, d, snapping, "TweenMove");
}
Tweener TweenMoveX(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::X, end, d, snapping, "TweenMoveX");
}
Tweener TweenMoveY(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::Y, end, d, snapping, "TweenMoveY");
}
Tweener TweenMoveZ(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::Z, end, d, snapping, "TweenMoveZ");
}

Tweener TweenLocalMove(Handle<Transform> t, Vector3 end, float d, bool snapping) {
    return Vector(t, Property::LocalPosition, end, d, snapping, "TweenLocalMove");
}
Tweener TweenLocalMoveX(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::X, end, d, snapping, "TweenLocalMoveX");
}
Tweener TweenLocalMoveY(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::Y, end, d, snapping, "TweenLocalMoveY");
}
Tweener TweenLocalMoveZ(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::Z, end, d, snapping, "TweenLocalMoveZ");
}

// The scale functions offer no snapping parameter and pass false.
Tweener TweenScale(Handle<Transform> t, Vector3 end, float d) {
    return Vector(t, Property::LocalScale, end, d, false, "TweenScale");
}
// An end of 1.2 becomes (1.2, 1.2, 1.2), so a scale that was uneven before finishes uniform.
Tweener TweenScale(Handle<Transform> t, float end, float d) {
    return Vector(t, Property::LocalScale, Vector3(end, end, end), d, false, "TweenScale");
}
Tweener TweenLocalScale(Handle<Transform> t, Vector3 end, float d) {
    return Vector(t, Property::LocalScale, end, d, false, "TweenLocalScale");
}
Tweener TweenLocalScale(Handle<Transform> t, float end, float d) {
    return Vector(t, Property::LocalScale, Vector3(end, end, end), d, false, "TweenLocalScale");
}
// This is local scale again, though the name does not say so.
Tweener TweenScaleX(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::X, end, d, false, "TweenScaleX");
}
Tweener TweenScaleY(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::Y, end, d, false, "TweenScaleY");
}
Tweener TweenScaleZ(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::Z, end, d, false, "TweenScaleZ");
}

// The flag picks the space: false is world, true is local.
Tweener TweenRotate(Handle<Transform> t, Vector3 end, float d, RotateMode mode) {
    return Euler(t, false, end, d, mode, "TweenRotate");
}
Tweener TweenLocalRotate(Handle<Transform> t, Vector3 end, float d, RotateMode mode) {
    return Euler(t, true, end, d, mode, "TweenLocalRotate");
}
Tweener TweenRotateQuaternion(Handle<Transform> t, Quaternion end, float d) {
    return Rotation(t, false, end, d, "TweenRotateQuaternion");
}
Tweener TweenLocalRotateQuaternion(Handle<Transform> t, Quaternion end, float d) {
    return Rotation(t, true, end, d, "TweenLocalRotateQuaternion");
}

// The key is built from the object's id, just as for SetTarget, so another handle to the same
// transform finds its tweens too, including those made outside these shortcuts.
int KillTweens(Handle<Transform> t, bool complete) { return Tweens::Kill(MakeTweenTarget(t), complete); }
int CompleteTweens(Handle<Transform> t) { return Tweens::Complete(MakeTweenTarget(t)); }

}  // namespace tessary
