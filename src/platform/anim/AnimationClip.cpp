/*
 * Finds the clip events that fall within a time step and delivers them to the behaviours and
 * script listeners of an object. A player passes its old and new time to ForEachEventPassed and
 * hands each event it gets to Dispatch. Dispatch looks up a C++ handler for each active behaviour
 * in one table shared by the whole process, then calls the player's own script listeners.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {
namespace {

using HandlerKey = std::pair<const ComponentType*, std::string>;

std::map<HandlerKey, AnimationEventHandler, std::less<>>& Handlers() {
    // Created on first use, so a handler can be registered during static initialization of another
    // source file.
    static std::map<HandlerKey, AnimationEventHandler, std::less<>> handlers;
    return handlers;
}

// Searches from the behaviour's own type up through its bases and takes the first match, so a
// handler of a derived type hides one of the same name on its base. Returns null if there is none.
AnimationEventHandler FindHandler(const ComponentType* type, const std::string& name) {
    for (const ComponentType* t = type; t; t = t->base()) {
        const auto it = Handlers().find(HandlerKey{t, name});
        if (it != Handlers().end()) return it->second;
    }
    return nullptr;
}

}  // namespace

void ForEachEventPassed(const AnimationClip& clip, double from, double to,
                        const std::function<void(const AnimationEvent&)>& fire) {
    if (!(to > from) || clip.events.empty()) return;
    std::vector<const AnimationEvent*> sorted;
    for (const AnimationEvent& e : clip.events) sorted.push_back(&e);
    // Events need not be stored in time order. The stable sort keeps those with equal times in the
    // clip's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AnimationEvent* a, const AnimationEvent* b) { return a->time < b->time; });
    const double length = clip.length;
    // A looping clip without a positive length is handled as a single pass, as the divisions below
    // need a length above 0.
    if (!clip.loop || !(length > 0.0)) {
        for (const AnimationEvent* e : sorted)
            if (from < e->time && e->time <= to) fire(*e);
        return;
    }
    // For length 2, an event at 0.5 and a step from 1.5 to 4.6, passes 0 to 2 are checked: 0.5 is
    // too early, 2.5 and 4.5 fire. A start just below 0 gives pass -1, which is raised to 0.
    const double firstPass = std::max(0.0, std::floor(from / length));
    const double lastPass = std::floor(to / length);
    for (double k = firstPass; k <= lastPass && k - firstPass < 10000; ++k) {
        for (const AnimationEvent* e : sorted) {
            const double at = k * length + e->time;
            if (from < at && at <= to) fire(*e);
        }
    }
}

void RegisterAnimationEventHandler(const ComponentType& type, std::string functionName, AnimationEventHandler fn) {
    // Registering the same type and name again replaces the earlier handler.
    Handlers()[HandlerKey{&type, std::move(functionName)}] = fn;
}

void AnimationEventListeners::Dispatch(SceneObject& object, const AnimationEvent& e) const {
    // A handler may destroy behaviours of this object, so handles are kept instead of pointers,
    // and each one is checked again right before its call.
    std::vector<Handle<Behaviour>> receivers;
    for (Behaviour* b : object.GetComponents<Behaviour>()) receivers.emplace_back(b);
    for (const Handle<Behaviour>& h : receivers) {
        Behaviour* b = h.TryGet();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (AnimationEventHandler fn = FindHandler(&b->Type(), e.functionName)) fn(*b, e);
    }
    const auto listeners = listeners_;  // a listener may add more
    // Listeners run in the order they were added, and several may share one name.
    for (const Listener& l : listeners)
        if (l.name == e.functionName && l.fn) l.fn.Call(e.floatParameter, e.intParameter, e.stringParameter);
}

void AnimationEvent::Reflect(ClassBuilder<AnimationEvent>& c) {
    c.ValueType().Doc("A timed call in a clip: the function name and its float, int and string arguments.");
    c.Constructor<>();
    c.Field("time", &AnimationEvent::time).Doc("seconds into the clip");
    c.Field("functionName", &AnimationEvent::functionName);
    c.Field("floatParameter", &AnimationEvent::floatParameter);
    c.Field("intParameter", &AnimationEvent::intParameter);
    c.Field("stringParameter", &AnimationEvent::stringParameter);
}

void AnimationClip::Reflect(ClassBuilder<AnimationClip>& c) {
    c.ValueType().Doc("A clip: name, length in seconds, looping, and its events.");
    c.Constructor<>();
    c.Field("name", &AnimationClip::name);
    c.Field("length", &AnimationClip::length);
    c.Field("loop", &AnimationClip::loop);
    c.Field("events", &AnimationClip::events);
}

}  // namespace tessary
