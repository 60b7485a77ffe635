#pragma once
// Animator: a state machine over clips, advanced by the frame clock.
//
// Configuration (scene and template files): the clips, the states (name, clip, speed), the
// transitions (from a state, or from any state when `from` is empty; to a state; conditions on
// parameters, all of which must hold; optionally an exit time in normalised state time), the
// parameters (float, int, bool, trigger) and the default state. Only layer 0 exists.
//
// Each update: the state's time advances by the frame time x speed x state speed; the clip's
// events due in that span fire (AnimationClip.h); state behaviours get OnStateUpdate; then the
// first transition that holds (any-state transitions first, then the current state's, in file
// order) moves to its target: OnStateExit of the old state, OnStateEnter of the new one, whose
// time starts at 0. A trigger stays set until a transition that tests it is taken or it is
// reset. Play(state) switches at once in the same way. The default state is entered on the
// first update (or the first Play or state query).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class Animator;

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1.0f;
    friend bool operator==(const AnimatorState&, const AnimatorState&) = default;
    static void Reflect(ClassBuilder<AnimatorState>& c);
};

enum class AnimatorConditionMode { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };
enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    friend bool operator==(const AnimatorCondition&, const AnimatorCondition&) = default;
    static void Reflect(ClassBuilder<AnimatorCondition>& c);
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the state
    friend bool operator==(const AnimatorTransition&, const AnimatorTransition&) = default;
    static void Reflect(ClassBuilder<AnimatorTransition>& c);
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    friend bool operator==(const AnimatorParameter&, const AnimatorParameter&) = default;
    static void Reflect(ClassBuilder<AnimatorParameter>& c);
};

struct AnimatorStateInfo {
    std::string name;
    float length = 0.0f;          // seconds of one pass at the state's speed
    float normalizedTime = 0.0f;  // passes done (1.5: halfway through the second)
    bool loop = false;
    float speed = 1.0f;
    bool IsName(const std::string& n) const { return !n.empty() && n == name; }
    friend bool operator==(const AnimatorStateInfo&, const AnimatorStateInfo&) = default;
    static void Reflect(ClassBuilder<AnimatorStateInfo>& c);
};

// Callbacks of one state, attached by code (or scripts, AddStateCallbacks).
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

class Animator : public Behaviour {
    TESSARY_COMPONENT(Animator, Behaviour)

public:
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorParameter> parameters;
    std::string defaultState;
    float speed = 1.0f;

    // Parameters; an unknown name or a wrong type logs a warning and changes nothing (reads 0).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // Switches to the state at once; an unknown state logs a warning.
    void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    bool HasState(int layer, const std::string& stateName) const;

    // The controller's clips by name.
    const AnimationClip* FindClip(const std::string& name) const;
    std::vector<AnimationEvent> GetClipEvents(const std::string& clipName) const;
    bool SetClipEvents(const std::string& clipName, std::vector<AnimationEvent> events);
    bool AddClipEvent(const std::string& clipName, const AnimationEvent& e);

    void AddStateBehaviour(const std::string& stateName, std::shared_ptr<StateMachineBehaviour> behaviour);
    void AddStateCallbacks(const std::string& stateName, LuaFunction onEnter, LuaFunction onUpdate, LuaFunction onExit);
    AnimationEventListeners& eventListeners() { return listeners_; }

    // One update of `seconds` (before speeds).
    void Advance(float seconds);

    static void Reflect(ClassBuilder<Animator>& c);

protected:
    void Update() override;

private:
    struct Value {
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    const AnimatorState* FindState(const std::string& name) const;
    Value* FindValue(const std::string& name, AnimatorParameterType type, const char* what);
    const Value* FindValue(const std::string& name) const;
    void EnsureStarted();
    void Enter(const AnimatorState& state, double time);
    void Exit();
    AnimatorStateInfo Info() const;
    bool Holds(const AnimatorTransition& t) const;
    void Consume(const AnimatorTransition& t);
    template <class Fn>
    void ForBehaviours(const std::string& state, Fn&& fn);

    std::map<std::string, Value, std::less<>> values_;
    bool valuesReady_ = false;
    std::string current_;
    double time_ = 0.0;
    bool started_ = false;
    AnimationEventListeners listeners_;
    std::vector<std::pair<std::string, std::shared_ptr<StateMachineBehaviour>>> behaviours_;
};

}  // namespace tessary
