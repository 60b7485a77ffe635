#include "platform/tween/TransformTweens.h"

#include "platform/log/Log.h"
#include "platform/tween/DOTween.h"

namespace tessary {
namespace {

// Position-like properties read and written through the transform's own accessors.
enum class Property { Position, LocalPosition, LocalScale };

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

bool Usable(const Handle<Transform>& t, const char* what) {
    if (!t.IsNull()) return true;
    Log::ErrorF("{0}: the transform is null or destroyed", what);
    return false;
}

Tweener Vector(Handle<Transform> t, Property p, Vector3 end, float d, bool snapping, const char* what) {
    if (!Usable(t, what)) return Tweener();
    return DOTween::Manager().To(Getter(t, p), Setter(t, p), end, d).SetSnapping(snapping).SetTarget(t);
}

Tweener Axis(Handle<Transform> t, Property p, AxisConstraint axis, float end, float d, bool snapping,
             const char* what) {
    if (!Usable(t, what)) return Tweener();
    return DOTween::Manager()
        .ToAxis(Getter(t, p), Setter(t, p), end, axis, d)
        .SetSnapping(snapping)
        .SetTarget(t);
}

Tweener Euler(Handle<Transform> t, bool local, Vector3 end, float d, RotateMode mode, const char* what) {
    if (!Usable(t, what)) return Tweener();
    std::function<Quaternion()> get;
    std::function<void(Quaternion)> set;
    if (local) {
        get = [t] { return t->localRotation(); };
        set = [t](Quaternion q) { t->SetLocalRotation(q); };
    } else {
        get = [t] { return t->rotation(); };
        set = [t](Quaternion q) { t->SetRotation(q); };
    }
    return DOTween::Manager().ToEulerAngles(std::move(get), std::move(set), end, d, mode).SetTarget(t);
}

Tweener Rotation(Handle<Transform> t, bool local, Quaternion end, float d, const char* what) {
    if (!Usable(t, what)) return Tweener();
    if (local)
        return DOTween::Manager()
            .To([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, end, d)
            .SetTarget(t);
    return DOTween::Manager()
        .To([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end, d)
        .SetTarget(t);
}

}  // namespace

Tweener DOMove(Handle<Transform> t, Vector3 end, float d, bool snapping) {
    return Vector(t, Property::Position, end, d, snapping, "DOMove");
}
Tweener DOMoveX(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::X, end, d, snapping, "DOMoveX");
}
Tweener DOMoveY(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::Y, end, d, snapping, "DOMoveY");
}
Tweener DOMoveZ(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::Position, AxisConstraint::Z, end, d, snapping, "DOMoveZ");
}

Tweener DOLocalMove(Handle<Transform> t, Vector3 end, float d, bool snapping) {
    return Vector(t, Property::LocalPosition, end, d, snapping, "DOLocalMove");
}
Tweener DOLocalMoveX(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::X, end, d, snapping, "DOLocalMoveX");
}
Tweener DOLocalMoveY(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::Y, end, d, snapping, "DOLocalMoveY");
}
Tweener DOLocalMoveZ(Handle<Transform> t, float end, float d, bool snapping) {
    return Axis(t, Property::LocalPosition, AxisConstraint::Z, end, d, snapping, "DOLocalMoveZ");
}

Tweener DOScale(Handle<Transform> t, Vector3 end, float d) {
    return Vector(t, Property::LocalScale, end, d, false, "DOScale");
}
Tweener DOScale(Handle<Transform> t, float end, float d) {
    return Vector(t, Property::LocalScale, Vector3(end, end, end), d, false, "DOScale");
}
Tweener DOLocalScale(Handle<Transform> t, Vector3 end, float d) {
    return Vector(t, Property::LocalScale, end, d, false, "DOLocalScale");
}
Tweener DOLocalScale(Handle<Transform> t, float end, float d) {
    return Vector(t, Property::LocalScale, Vector3(end, end, end), d, false, "DOLocalScale");
}
Tweener DOScaleX(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::X, end, d, false, "DOScaleX");
}
Tweener DOScaleY(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::Y, end, d, false, "DOScaleY");
}
Tweener DOScaleZ(Handle<Transform> t, float end, float d) {
    return Axis(t, Property::LocalScale, AxisConstraint::Z, end, d, false, "DOScaleZ");
}

Tweener DORotate(Handle<Transform> t, Vector3 end, float d, RotateMode mode) {
    return Euler(t, false, end, d, mode, "DORotate");
}
Tweener DOLocalRotate(Handle<Transform> t, Vector3 end, float d, RotateMode mode) {
    return Euler(t, true, end, d, mode, "DOLocalRotate");
}
Tweener DORotateQuaternion(Handle<Transform> t, Quaternion end, float d) {
    return Rotation(t, false, end, d, "DORotateQuaternion");
}
Tweener DOLocalRotateQuaternion(Handle<Transform> t, Quaternion end, float d) {
    return Rotation(t, true, end, d, "DOLocalRotateQuaternion");
}

int DOKill(Handle<Transform> t, bool complete) { return DOTween::Kill(MakeTweenTarget(t), complete); }
int DOComplete(Handle<Transform> t) { return DOTween::Complete(MakeTweenTarget(t)); }

}  // namespace tessary
