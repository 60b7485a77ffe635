/*
 * Runs a state machine over animation clips. Advance moves the current state's clip time,
 * dispatches the clip events passed, calls the state's behaviours and then takes at most one
 * transition. EnsureStarted seeds the parameter values and enters the first state; the setters,
 * Play, Advance and the state query go through it. A switch runs Exit on the old state and then
 * Enter on the new one, with current_ and time_ as the shared position. Callbacks run in the
 * middle of these steps and can call back into the animator, so several steps work on copies.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/World.h"

namespace tessary {
namespace {

// Script callbacks of one state.
class ScriptStateBehaviour : public StateMachineBehaviour {
public:
    ScriptStateBehaviour(LuaFunction enter, LuaFunction update, LuaFunction exit)
        : enter_(std::move(enter)), update_(std::move(update)), exit_(std::move(exit)) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int layer) override { Call(enter_, s, layer); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int layer) override { Call(update_, s, layer); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int layer) override { Call(exit_, s, layer); }

private:
    // An empty function is skipped, so a script can supply just the callbacks it needs. The script
    // gets the state name, normalised time and layer, but not the Animator.
    static void Call(const LuaFunction& fn, const AnimatorStateInfo& s, int layer) {
        if (fn) fn.Call(s.name, s.normalizedTime, layer);
    }
    LuaFunction enter_, update_, exit_;
};

}  // namespace

// The first of several equal names wins. The pointer goes into states and must not be used after
// that vector changes; Play and Advance copy the target state for this reason.
const AnimatorState* Animator::FindState(const std::string& name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// A state may name a clip that is not in the list, so Info, Play and Advance each handle null.
const AnimationClip* Animator::FindClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Lookup for the setters: returns the slot to write, or null after a warning, and the setter then
// does nothing. The argument what is the setter's name for the type warning.
Animator::Value* Animator::FindValue(const std::string& name, AnimatorParameterType type, const char* what) {
    // On first use this also enters the default state, so its OnStateEnter callbacks run before
    // the setter's write.
    EnsureStarted();
    const auto it = values_.find(name);
    if (it == values_.end()) {
        Log::Warning(Format("Parameter '{0}' does not exist.", name));
        return nullptr;
    }
    const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    const bool isBoolish =
        it->second.type == AnimatorParameterType::Bool || it->second.type == AnimatorParameterType::Trigger;
    // An exact match passes, and so does SetBool on a trigger. The reverse is refused: SetTrigger
    // on a Bool parameter asks for type Trigger, fails the last test and logs.
    if (it->second.type != type && !(boolish && isBoolish && type == AnimatorParameterType::Bool)) {
        Log::Warning(Format("Animator.{0}: parameter '{1}' has another type.", what, name));
        return nullptr;
    }
    return &it->second;
}

// Lookup for the getters and Holds. It neither logs nor checks the type; the caller picks the
// member to read and the result for null.
const Animator::Value* Animator::FindValue(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(const std::string& name) {
    if (Value* v = FindValue(name, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (Value* v = FindValue(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}
// On a trigger, true acts like SetTrigger and false like ResetTrigger.
void Animator::SetBool(const std::string& name, bool value) {
    if (Value* v = FindValue(name, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(const std::string& name) const {
    const Value* v = FindValue(name);
    return v && v->b;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (Value* v = FindValue(name, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}
float Animator::GetFloat(const std::string& name) const {
    const Value* v = FindValue(name);
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (Value* v = FindValue(name, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(const std::string& name) const {
    const Value* v = FindValue(name);
    return v ? v->i : 0;
}

// Each half sets its flag before doing its work. Enter runs callbacks that may use a setter or
// Play and so come back here; with started_ already true they return at once instead of entering
// the default state again.
void Animator::EnsureStarted() {
    // Values are seeded before a state is entered, so that OnStateEnter callbacks find the
    // parameters. This happens once: later edits to parameters do not reach values_. If two
    // parameters share a name, the last one's type and defaults win.
    if (!valuesReady_) {
        valuesReady_ = true;
        for (const AnimatorParameter& p : parameters)
            values_[p.name] = Value{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    if (started_) return;
    started_ = true;
    const AnimatorState* s = FindState(defaultState);
    // A defaultState that matches nothing falls back to the first in the list. With no states at
    // all nothing is entered, yet the start still counts as done.
    if (!s && !states.empty()) s = &states.front();
    if (s) Enter(*s, kBeforeClipStart);
}

// Builds a fresh snapshot from current_ and time_. A state whose clip is missing reports length 0
// and normalizedTime 0.
AnimatorStateInfo Animator::Info() const {
    AnimatorStateInfo info;
    const AnimatorState* s = FindState(current_);
    if (!s) return info;
    info.name = s->name;
    info.speed = s->speed;
    if (const AnimationClip* c = FindClip(s->clip)) {
        // A duration ignores the sign of the speed, and speed 0 counts as 1 to avoid dividing by
        // zero. A 2 second clip at speed -4 gives length 0.5.
        const float stateSpeed = std::fabs(s->speed) > 0.0f ? std::fabs(s->speed) : 1.0f;
        info.length = c->length / stateSpeed;
        info.loop = c->loop;
        // time_ is in clip seconds with the speeds already applied, so it is divided by the clip's
        // length and not by info.length. Time 3 in a 2 second clip gives 1.5, looping or not. A
        // time below 0 counts as 0.
        info.normalizedTime = c->length > 0.0f ? static_cast<float>(std::max(0.0, time_) / c->length) : 0.0f;
    }
    return info;
}

// Calls fn on the state's behaviours in the order they were attached. The copied list lets a
// callback attach more without invalidating the loop, and its shared pointers keep the objects
// alive until the loop ends.
template <class Fn>
void Animator::ForBehaviours(const std::string& state, Fn&& fn) {
    const auto list = behaviours_;
    for (const auto& [name, b] : list)
        if (name == state && b) fn(*b);
}

// The position is set before the callbacks run, so a query made in OnStateEnter sees the new
// state.
void Animator::Enter(const AnimatorState& state, double time) {
    current_ = state.name;
    time_ = time;
    const AnimatorStateInfo info = Info();
    ForBehaviours(current_, [&](StateMachineBehaviour& b) { b.OnStateEnter(*this, info, 0); });
}

// Must run before Enter, while current_ and time_ still describe the state being left, so that its
// callbacks get its final time. It leaves current_ for Enter to overwrite.
void Animator::Exit() {
    if (current_.empty()) return;
    const AnimatorStateInfo info = Info();
    // ForBehaviours compares against a reference. The copy keeps it matching the state being left
    // even if a callback changes current_.
    const std::string leaving = current_;
    ForBehaviours(leaving, [&](StateMachineBehaviour& b) { b.OnStateExit(*this, info, 0); });
}

// If this is the first use, the default state is entered and then left like any other. Playing the
// current state is no special case: it exits and enters again.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    EnsureStarted();
    const AnimatorState* s = FindState(stateName);
    if (layer != 0 || !s) {
        Log::Warning(Format("Animator.Play: state '{0}' could not be found (layer {1}).", stateName, layer));
        return;
    }
    const AnimationClip* c = FindClip(s->clip);
    // Turns the fraction into clip seconds: 0.25 of a 4 second clip starts at 1. A zero, negative
    // or NaN fraction, or a state without a clip, starts at kBeforeClipStart.
    const double start = normalizedTime > 0.0f && c ? normalizedTime * c->length : kBeforeClipStart;
    const AnimatorState target = *s;  // callbacks may edit the state list
    Exit();
    Enter(target, start);
}

// Not const, because the query may start the machine. Another layer gives a default info with an
// empty name, for which IsName is false whatever is asked.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (layer != 0) return {};
    EnsureStarted();
    return Info();
}

bool Animator::HasState(int layer, const std::string& stateName) const {
    return layer == 0 && FindState(stateName) != nullptr;
}

// Returns a copy, so edits take effect when handed back through SetClipEvents. An unknown clip
// looks the same as one without events.
std::vector<AnimationEvent> Animator::GetClipEvents(const std::string& clipName) const {
    const AnimationClip* c = FindClip(clipName);
    return c ? c->events : std::vector<AnimationEvent>{};
}

// Searches clips directly because FindClip gives a const pointer. With duplicate names it changes
// the first, the one FindClip would return.
bool Animator::SetClipEvents(const std::string& clipName, std::vector<AnimationEvent> events) {
    for (AnimationClip& c : clips) {
        if (c.name != clipName) continue;
        c.events = std::move(events);
        return true;
    }
    return false;
}

// Appends at the end of the list, whatever the event's time.
bool Animator::AddClipEvent(const std::string& clipName, const AnimationEvent& e) {
    for (AnimationClip& c : clips) {
        if (c.name != clipName) continue;
        c.events.push_back(e);
        return true;
    }
    return false;
}

// The state name is not checked, so a behaviour can be attached before its state exists. One
// attached to the state already current gets no OnStateEnter for that visit.
void Animator::AddStateBehaviour(const std::string& stateName, std::shared_ptr<StateMachineBehaviour> behaviour) {
    behaviours_.emplace_back(stateName, std::move(behaviour));
}

void Animator::AddStateCallbacks(const std::string& stateName, LuaFunction onEnter, LuaFunction onUpdate,
                                 LuaFunction onExit) {
    AddStateBehaviour(stateName, std::make_shared<ScriptStateBehaviour>(std::move(onEnter), std::move(onUpdate),
                                                                        std::move(onExit)));
}

// Tests without changing anything. Triggers are cleared separately by Consume, so a transition
// that fails here leaves them set.
bool Animator::Holds(const AnimatorTransition& t) const {
    // An exit time of 0.75 on a 2 second clip is reached at clip time 1.5. It stays reached while
    // time moves forward, since normalizedTime does not wrap at 1.
    if (t.hasExitTime && Info().normalizedTime < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const Value* v = FindValue(c.parameter);
        // A condition on an undeclared parameter fails the whole transition without a warning.
        if (!v) return false;
        // Brings the value to a float so that one set of comparisons serves all types. A set
        // trigger counts as 1, so Greater with threshold 0.5 holds for it.
        const float x = v->type == AnimatorParameterType::Float ? v->f
                        : v->type == AnimatorParameterType::Int ? static_cast<float>(v->i)
                                                                 : (v->b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v->b; break;
            case AnimatorConditionMode::IfNot: ok = !v->b; break;
            case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
            case AnimatorConditionMode::Less: ok = x < c.threshold; break;
            // An exact comparison: a float reached by arithmetic can miss the threshold through
            // rounding.
            case AnimatorConditionMode::Equals: ok = x == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = x != c.threshold; break;
        }
        if (!ok) return false;
    }
    // With neither conditions nor an exit time nothing was tested, and the transition is refused;
    // otherwise it would fire on the first update that looked at it.
    return !t.conditions.empty() || t.hasExitTime;
}

// Clears just the triggers that the taken transition tests. Bools, numbers and other triggers keep
// their values.
void Animator::Consume(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        const auto it = values_.find(c.parameter);
        if (it != values_.end() && it->second.type == AnimatorParameterType::Trigger) it->second.b = false;
    }
}

void Animator::Advance(float seconds) {
    EnsureStarted();
    const AnimatorState* s = FindState(current_);
    // The negated test also rejects NaN. A step of 0 passes, so OnStateUpdate and the transitions
    // still run.
    if (!s || !(seconds >= 0.0f)) return;
    // Keeps the raw time, which may be the kBeforeClipStart mark, for the event search, while the
    // step itself counts from 0 at the earliest. With speed 1.5 and state speed 2, a 0.1 second
    // step moves 0.3 clip seconds.
    const double before = time_;
    time_ = std::max(0.0, time_) + static_cast<double>(seconds) * speed * s->speed;
    if (const AnimationClip* c = FindClip(s->clip)) {
        const AnimationClip clip = *c;  // receivers may replace the clip's events
        SceneObject* object = sceneObject();
        // time_ is already at the end of the step, so a handler that queries the state sees the
        // new time.
        ForEachEventPassed(clip, before, time_, [&](const AnimationEvent& e) { listeners_.Dispatch(*object, e); });
    }
    // The new state then waits for the next Advance for its first OnStateUpdate and transition
    // test.
    if (current_ != s->name) return;  // an event handler switched state
    const AnimatorStateInfo info = Info();
    ForBehaviours(current_, [&](StateMachineBehaviour& b) { b.OnStateUpdate(*this, info, 0); });
    // Any-state transitions first, then those of the current state, in order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : transitions) {
            const bool fromHere = pass == 0 ? t.from.empty() : t.from == current_;
            // Without the re-entry check, an any-state transition whose conditions stay true would
            // restart its target on each update. A transition that names the current state in both
            // from and to is allowed and does restart it.
            if (!fromHere || (pass == 0 && t.to == current_) || !Holds(t)) continue;  // no re-entry from any state
            const AnimatorState* target = FindState(t.to);
            // A missing target is passed over before Consume, so the triggers stay set for later
            // transitions in the list.
            if (!target) continue;
            const AnimatorTransition taken = t;
            // Exit runs callbacks that may edit states and leave target dangling, so Enter gets a
            // copy.
            const AnimatorState next = *target;
            // Cleared before the callbacks, so a trigger set again in OnStateExit or OnStateEnter
            // survives for the next update.
            Consume(taken);
            Exit();
            // Time past the exit point is not carried over into the new state.
            Enter(next, kBeforeClipStart);
            // A chain of two moves therefore takes two updates. Returning also leaves the loop
            // over transitions, which the callbacks may have changed.
            return;
        }
    }
}

void Animator::Update() { Advance(static_cast<float>(world()->time().deltaTime())); }

// ---- reflection
void AnimatorState::Reflect(ClassBuilder<AnimatorState>& c) {
    c.ValueType().Doc("An animator state: its name, the clip it plays and a speed factor.");
    c.Constructor<>();
    c.Field("name", &AnimatorState::name);
    c.Field("clip", &AnimatorState::clip);
    c.Field("speed", &AnimatorState::speed);
}

void AnimatorCondition::Reflect(ClassBuilder<AnimatorCondition>& c) {
    c.ValueType().Doc("A test on a parameter: mode 0 If, 1 IfNot, 2 Greater, 3 Less, 4 Equals, 5 NotEqual.");
    c.Constructor<>();
    c.Field("parameter", &AnimatorCondition::parameter);
    c.Field("mode", &AnimatorCondition::mode);
    c.Field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::Reflect(ClassBuilder<AnimatorTransition>& c) {
    c.ValueType().Doc("A move between states when all conditions (and the exit time, if any) hold.");
    c.Constructor<>();
    c.Field("from", &AnimatorTransition::from).Doc("empty: from any state");
    c.Field("to", &AnimatorTransition::to);
    c.Field("conditions", &AnimatorTransition::conditions);
    // exitTime is ignored unless this is set, and a transition without conditions needs it to be
    // taken at all.
    c.Field("hasExitTime", &AnimatorTransition::hasExitTime);
    c.Field("exitTime", &AnimatorTransition::exitTime).Doc("normalised state time");
}

void AnimatorParameter::Reflect(ClassBuilder<AnimatorParameter>& c) {
    c.ValueType().Doc("An animator parameter and its starting value.");
    c.Constructor<>();
    c.Field("name", &AnimatorParameter::name);
    c.Field("type", &AnimatorParameter::type);
    // All three defaults are copied into the value whatever the type; a trigger starts from
    // defaultBool.
    c.Field("defaultFloat", &AnimatorParameter::defaultFloat);
    c.Field("defaultInt", &AnimatorParameter::defaultInt);
    c.Field("defaultBool", &AnimatorParameter::defaultBool);
}

// Registered without a constructor, unlike the configuration types above;
// GetCurrentAnimatorStateInfo returns these.
void AnimatorStateInfo::Reflect(ClassBuilder<AnimatorStateInfo>& c) {
    c.ValueType().Doc("The current state of a layer.");
    c.Field("name", &AnimatorStateInfo::name);
    c.Field("length", &AnimatorStateInfo::length);
    c.Field("normalizedTime", &AnimatorStateInfo::normalizedTime);
    c.Field("loop", &AnimatorStateInfo::loop);
    c.Field("speed", &AnimatorStateInfo::speed);
    c.Method("IsName", &AnimatorStateInfo::IsName).Args({"name"});
}

void Animator::Reflect(ClassBuilder<Animator>& c) {
    c.Doc("A state machine over clips with parameters and triggers, advanced by the frame clock.");
    c.Field("clips", &Animator::clips).Doc("the controller's clips");
    c.Field("states", &Animator::states);
    c.Field("transitions", &Animator::transitions);
    c.Field("parameters", &Animator::parameters);
    c.Field("defaultState", &Animator::defaultState);
    c.Field("speed", &Animator::speed);
    c.Method("SetTrigger", &Animator::SetTrigger).Args({"name"});
    c.Method("ResetTrigger", &Animator::ResetTrigger).Args({"name"});
    c.Method("SetBool", &Animator::SetBool).Args({"name", "value"});
    c.Method("GetBool", &Animator::GetBool).Args({"name"});
    c.Method("SetFloat", &Animator::SetFloat).Args({"name", "value"});
    c.Method("GetFloat", &Animator::GetFloat).Args({"name"});
    c.Method("SetInteger", &Animator::SetInteger).Args({"name", "value"});
    c.Method("GetInteger", &Animator::GetInteger).Args({"name"});
    // Default arguments are not part of a member function pointer, so the one-argument form needs
    // its own wrapper, which supplies layer 0 and time 0.
    c.Method(
         "Play", +[](Animator& a, const std::string& state) { a.Play(state); })
        .Args({"stateName"});
    c.Method("Play", &Animator::Play).Args({"stateName", "layer", "normalizedTime"});
    c.Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo).Args({"layer"});
    c.Method("HasState", &Animator::HasState).Args({"layer", "stateName"});
    c.Method("GetClipEvents", &Animator::GetClipEvents).Args({"clipName"});
    c.Method("SetClipEvents", &Animator::SetClipEvents).Args({"clipName", "events"}).Doc("replaces the clip's events");
    c.Method("AddClipEvent", &Animator::AddClipEvent).Args({"clipName", "event"});
    // eventListeners() returns a reference, so the listener goes straight into the list that
    // Advance dispatches to.
    c.Method(
         "AddEventListener",
         +[](Animator& a, const std::string& name, LuaFunction fn) { a.eventListeners().Add(name, std::move(fn)); })
        .Args({"functionName", "listener"})
        .Doc("listener(floatParameter, intParameter, stringParameter) for clip events of that name");
    c.Method("AddStateCallbacks", &Animator::AddStateCallbacks)
        .Args({"stateName", "onEnter", "onUpdate", "onExit"})
        .Doc("each called (stateName, normalizedTime, layer); nil skips one");
}

}  // namespace tessary
