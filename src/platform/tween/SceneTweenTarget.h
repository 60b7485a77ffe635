#pragma once
// Scene objects and components as tween targets. With this header included, any tween accepts a
// handle or object pointer in SetTarget:
//
//   manager.To(...).SetTarget(transform);         // Transform*, Handle<Transform>, SceneObject*...
//   manager.Kill(MakeTweenTarget(transform));      // kills every tween of that object
//
// The target key is the object's packed id (slot and generation), so a destroyed object never
// matches its successor in the same slot, and the tween is killed (without calling its setter)
// in the first update after the object was destroyed.
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"
#include "platform/tween/TweenTypes.h"

namespace tessary {

// Null id: no target.
TweenTarget ObjectTweenTarget(ObjectId id);
inline TweenTarget MakeTweenTarget(const Object* object) {
    return ObjectTweenTarget(object != nullptr ? object->objectId() : ObjectId{});
}
template <class T>
TweenTarget MakeTweenTarget(const Handle<T>& handle) {
    return ObjectTweenTarget(handle.id());
}

}  // namespace tessary
