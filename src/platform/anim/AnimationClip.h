#pragma once
// Clips and their timed events, the records that animators, legacy animations, timelines and
// skeletons are configured with in scene and template files.
//
// Event passes: a player keeps the time since the clip started (not wrapped). Between two updates
// at times `from` and `to` it fires every event whose moment k * length + event.time (k = 0 for a
// clip that does not loop, every pass k for a looping one) lies in (from, to]; a player that has
// just started uses a `from` just below 0, so events at time 0 fire on the first update. Each
// event thus fires once per pass, also when one long frame skips over it, and once per pass
// again when a frame spans several passes of a looping clip.
#include <functional>
#include <string>
#include <vector>

#include "platform/script/LuaFunction.h"

namespace tessary {

template <class T>
class ClassBuilder;
class Component;
class ComponentType;
class SceneObject;

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
    friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
    static void Reflect(ClassBuilder<AnimationEvent>& c);
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
    friend bool operator==(const AnimationClip&, const AnimationClip&) = default;
    static void Reflect(ClassBuilder<AnimationClip>& c);
};

// The time just before a clip's start (see the event passes above).
inline constexpr double kBeforeClipStart = -1e-9;

// Calls fire(event) for each event of `clip` due in (from, to], in time order; at most 10,000
// passes of a looping clip are looked at in one call.
void ForEachEventPassed(const AnimationClip& clip, double from, double to,
                        const std::function<void(const AnimationEvent&)>& fire);

// Receivers of clip events by function name: C++ methods registered per component type, called
// on every behaviour of the object that has one, in component order.
using AnimationEventHandler = void (*)(Component& receiver, const AnimationEvent& e);
void RegisterAnimationEventHandler(const ComponentType& type, std::string functionName, AnimationEventHandler fn);
template <class T, void (T::*Method)(const AnimationEvent&)>
void RegisterAnimationEvent(std::string functionName) {
    RegisterAnimationEventHandler(
        T::StaticType(), std::move(functionName),
        +[](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*Method)(e); });
}

// Script listeners by function name, kept by each player component: called with
// (floatParameter, intParameter, stringParameter).
class AnimationEventListeners {
public:
    void Add(std::string functionName, LuaFunction fn) { listeners_.push_back({std::move(functionName), std::move(fn)}); }
    void Clear() { listeners_.clear(); }
    // Sends `e` to the object's registered handlers, then to these listeners.
    void Dispatch(SceneObject& object, const AnimationEvent& e) const;

private:
    struct Listener {
        std::string name;
        LuaFunction fn;
    };
    std::vector<Listener> listeners_;
};

}  // namespace tessary
