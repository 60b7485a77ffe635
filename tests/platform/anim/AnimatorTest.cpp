// [anim] clip events once per pass, animator states, parameters and transitions from a scene
// file, state callbacks, the legacy clip player, timelines and skeleton tracks, and the script view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimRegistration.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/log/LogSinks.h"
#include "platform/scene/SceneReflection.h"
#include "platform/scene/World.h"
#include "platform/script/LuaEnv.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/SerialTypes.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

// One list shared by the clip events, state callbacks and timeline clips below. The components are
// created by the engine, so a test has no constructor through which to pass its own log, and a
// single list also shows the order between sources.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Receives the "Hit" clip event as a native method.
class HitReceiver : public Behaviour {
    TESSARY_COMPONENT(HitReceiver, Behaviour)
public:
    // The float is written as tenths cut to a whole number, so 1.5 reads as 15 and the expected
    // lines need no float formatting.
    void Hit(const AnimationEvent& e) {
        Journal().push_back("Hit " + std::to_string(e.intParameter) + " " + e.stringParameter + " " +
                            std::to_string(static_cast<int>(e.floatParameter * 10)));
    }
};

class Recorder : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { Journal().push_back("enter " + s.name); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { Journal().push_back("exit " + s.name); }
};

// The world runs on a manual clock, so animation time moves by the steps a test gives and not by
// real time. scope_ is built from world_ and has to stay declared after it.
class AnimTest : public ::testing::Test {
protected:
    AnimTest() : world_(std::make_shared<ManualClock>()), scope_(world_) {
        RegisterAnimTypes();
        RegisterSerialTypes();
        RegisterComponent<HitReceiver>();
        // Clip events carry their function as text; this ties the text "Hit" to the method on
        // HitReceiver.
        RegisterAnimationEvent<HitReceiver, &HitReceiver::Hit>("Hit");
        // The journal is static and outlives each test, so lines of an earlier test have to go.
        Journal().clear();
    }
    // Swapping empties the journal, so each expectation sees just the lines written since the
    // previous Take().
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Journal());
        return out;
    }

    ScopedLogCapture log_;
    World world_;
    World::Scope scope_;
};

using Lines = std::vector<std::string>;

TEST_F(AnimTest, ClipEventsFireOncePerPassAlsoWhenAFrameSkipsOverThem) {
    // The events are listed out of time order on purpose of the cases below: the one at 0.5 stands
    // before the one at 0, yet the calls have to come in order of time.
    AnimationClip clip{"swing", 1.0f, true, {{0.5f, "Hit", 0.5f, 7, "a"}, {0.0f, "Hit", 0, 1, "start"}}};
    struct Case {
        const char* what;
        double from, to;
        Lines fired;
    };
    // A span leaves out its start and includes its end: 0.3 to 0.5 fires the event at 0.5, and 0.5
    // to 0.9 does not repeat it. Times run on across passes, so 1.2 is 0.2 into the second pass.
    // From 0.6 to 3.6 the event at 0 fires at 1, 2 and 3, and the one at 0.5 fires at 1.5, 2.5 and
    // 3.5, six calls in all.
    const Case cases[] = {
        {"first update includes time 0", kBeforeClipStart, 0.3, {"Hit 1 start 0"}},
        {"crossing 0.5", 0.3, 0.6, {"Hit 7 a 5"}},
        {"exactly on 0.5 fires at the end of the span", 0.3, 0.5, {"Hit 7 a 5"}},
        {"not again from 0.5", 0.5, 0.9, {}},
        {"the wrap fires the 0 event of pass 2", 0.9, 1.2, {"Hit 1 start 0"}},
        {"a long frame: every pass", 0.6, 3.6, {"Hit 1 start 0", "Hit 7 a 5", "Hit 1 start 0", "Hit 7 a 5",
                                                 "Hit 1 start 0", "Hit 7 a 5"}},
    };
    for (const Case& c : cases) {
        Lines fired;
        ForEachEventPassed(clip, c.from, c.to, [&](const AnimationEvent& e) {
            fired.push_back("Hit " + std::to_string(e.intParameter) + " " + e.stringParameter + " " +
                            std::to_string(static_cast<int>(e.floatParameter * 10)));
        });
        EXPECT_EQ(fired, c.fired) << c.what;
    }
    clip.loop = false;
    Lines once;
    // Without a loop the events exist at 0 and 0.5 alone, both before the span starts at 0.6.
    ForEachEventPassed(clip, 0.6, 3.6, [&](const AnimationEvent&) { once.push_back("x"); });
    EXPECT_TRUE(once.empty()) << "a clip that does not loop has one pass";
}

// A character: idle (loop) and attack (once, "Hit" at 0.25); "attack" trigger from any state,
// back to idle at the end of the attack.
constexpr const char* kCharacter = R"({"roots": [{"name": "Hero", "components": [
    {"type": "HitReceiver"},
    {"type": "Animator", "fields": {
        "defaultState": "idle",
        "clips": [{"name": "idle_clip", "length": 2, "loop": true, "events": []},
                  {"name": "attack_clip", "length": 0.5, "loop": false,
                   "events": [{"time": 0.25, "functionName": "Hit", "floatParameter": 1.5, "intParameter": 3,
                               "stringParameter": "slash"}]}],
        "states": [{"name": "idle", "clip": "idle_clip", "speed": 1}, {"name": "attack", "clip": "attack_clip", "speed": 1}],
        "parameters": [{"name": "attack", "type": "Trigger"}, {"name": "hp", "type": "Int", "defaultInt": 10}],
        "transitions": [{"from": "", "to": "attack", "conditions": [{"parameter": "attack", "mode": "If"}]},
                        {"from": "attack", "to": "idle", "hasExitTime": true, "exitTime": 1},
                        {"from": "idle", "to": "attack", "conditions": [{"parameter": "hp", "mode": "Less", "threshold": 1}]}]
    }}]}]})";

TEST_F(AnimTest, AnimatorsFollowTriggersExitTimesAndPlay) {
    const SceneLoadResult scene = LoadSceneText(world_, kCharacter, "hero.scene.json");
    ASSERT_TRUE(scene) << scene.error;
    auto* a = scene.roots.at(0)->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    a->AddStateBehaviour("idle", std::make_shared<Recorder>());
    a->AddStateBehaviour("attack", std::make_shared<Recorder>());
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("idle"));
    EXPECT_FLOAT_EQ(info.length, 2);
    EXPECT_TRUE(info.loop);
    EXPECT_EQ(a->FindClip("attack_clip")->length, 0.5f);
    EXPECT_EQ(a->GetInteger("hp"), 10);

    // Setting a trigger just stores it; the next Advance takes the transition. Its empty "from"
    // matches whichever state is current.
    a->SetTrigger("attack");
    a->Advance(0.1f);
    // The default state was entered on the first query, after the callbacks were attached.
    EXPECT_EQ(Take(), (Lines{"enter idle", "exit idle", "enter attack"}));
    EXPECT_FALSE(a->GetBool("attack")) << "the transition took the trigger";
    // Attack began at 0 in the step that entered it, so it now stands at 0.3: past the event at
    // 0.25, short of the end at 0.5.
    a->Advance(0.3f);
    EXPECT_EQ(Take(), (Lines{"Hit 3 slash 15"}));
    // exitTime counts in clip lengths, so 1 means the full 0.5 seconds. Back in idle nothing pulls
    // it out again, since hp is 10 and the trigger is used up.
    a->Advance(0.3f);  // 0.6 >= 0.5: exit time reached
    EXPECT_EQ(Take(), (Lines{"exit attack", "enter idle"}));
    a->Advance(1.0f);
    EXPECT_EQ(Take(), Lines{}) << "no trigger, no transition";

    // 0 is less than the threshold of 1, so the idle transition fires without any trigger.
    a->SetInteger("hp", 0);
    a->Advance(0.1f);
    EXPECT_EQ(Take(), (Lines{"exit idle", "enter attack"}));
    // Raised above the threshold first, or the next Advance in idle would start attack again.
    a->SetInteger("hp", 5);
    // Play changes the state at once: both callbacks are in the journal without an Advance.
    a->Play("idle");
    EXPECT_EQ(Take(), (Lines{"exit attack", "enter idle"}));
    // An unknown state is logged and leaves the current state running.
    a->Play("fly");
    EXPECT_TRUE(log_->Contains("state 'fly' could not be found"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    a->SetTrigger("jump");
    EXPECT_TRUE(log_->Contains("Parameter 'jump' does not exist."));

    // The clip's events read and replaced.
    auto events = a->GetClipEvents("attack_clip");
    ASSERT_EQ(events.size(), 1u);
    events.push_back({0.4f, "Hit", 0, 9, "second"});
    ASSERT_TRUE(a->SetClipEvents("attack_clip", events));
    a->Play("attack");
    // Throws away the exit and enter lines of Play, leaving the clip events for the next check.
    Take();
    // One step from 0 to 0.45 passes both 0.25 and 0.4 and stays below the exit time at 0.5.
    a->Advance(0.45f);
    EXPECT_EQ(Take(), (Lines{"Hit 3 slash 15", "Hit 9 second 0"}));
    EXPECT_FALSE(a->SetClipEvents("nope", {}));
}

TEST_F(AnimTest, LegacyClipsTimelinesAndSkeletonTracks) {
    SceneObject* go = world_.CreateObject("Hand");
    go->AddComponent<HitReceiver>();
    auto* anim = go->AddComponent<Animation>();
    // The clip calls itself "x" but is added as "grab", and the calls below find it by the name it
    // was added under.
    anim->AddClip({"x", 1.0f, false, {{0.5f, "Hit", 0, 2, "grab"}}}, "grab");
    EXPECT_TRUE(anim->HasClip("grab"));
    EXPECT_FALSE(anim->Play("wave"));
    ASSERT_TRUE(anim->Play("grab"));
    EXPECT_TRUE(anim->IsPlaying("grab"));
    anim->Advance(0.6f);
    EXPECT_EQ(Take(), (Lines{"Hit 2 grab 0"}));
    // Reaches 1.2, past the length of 1. A second "Hit" here would turn up in the next Take(),
    // which expects the dialogue line alone.
    anim->Advance(0.6f);
    EXPECT_FALSE(anim->isPlaying()) << "a clip that does not loop stops at its end";
    anim->RemoveClip("grab");
    EXPECT_EQ(anim->GetClipCount(), 0);

    // Timeline: a signal at 1.0 and a dialogue clip over [0.5, 1.5).
    struct Dialog : TimelineClipBehaviour {
        void OnBehaviourPlay(PlayableDirector&, const TimelineClip& c) override { Journal().push_back("show " + c.text); }
        void OnBehaviourPause(PlayableDirector&, const TimelineClip& c) override { Journal().push_back("hide " + c.text); }
    };
    // The text "dialog" is what the timeline clip below gives as its type, so the factory is
    // registered before the director plays.
    RegisterTimelineClipType("dialog", [] { return std::make_unique<Dialog>(); });
    auto* director = go->AddComponent<PlayableDirector>();
    director->duration = 2;
    director->signals = {{1.0f, "playFinish"}};
    director->clips = {{"Dialogue", "dialog", 0.5f, 1.0f, "hello"}};
    director->Play();
    // 0.6 lies inside the clip's span, which runs from 0.5 for 1.0 second.
    director->Advance(0.6f);
    EXPECT_EQ(Take(), (Lines{"show hello"}));
    // Pausing hides the clip that is showing. It is shown again after Resume, which is why the
    // next check expects "show hello" a second time.
    director->Pause();
    EXPECT_EQ(Take(), (Lines{"hide hello"}));
    director->Resume();
    // The signal leaves no line in the journal, as nothing on this object records it.
    director->Advance(1.0f);  // 1.6: past the signal and the clip's end
    EXPECT_EQ(Take(), (Lines{"show hello", "hide hello"}));
    director->Advance(1.0f);  // the end: extrapolation None stops
    EXPECT_EQ(director->state(), PlayableDirector::PlayState::Stopped);

    // Skeleton: a looping idle replaced by a queued attack.
    auto* skel = go->AddComponent<SkeletonAnimation>();
    skel->animations = {{"idle", 1.0f}, {"attack", 0.4f}};
    EXPECT_FLOAT_EQ(skel->GetAnimationDuration("attack"), 0.4f);
    EXPECT_FLOAT_EQ(skel->GetAnimationDuration("none"), 0.0f);
    EXPECT_FALSE(skel->SetAnimation(0, "none", true));
    // The animation exists, so it is the track index 16 that is refused.
    EXPECT_FALSE(skel->SetAnimation(16, "idle", true));
    ASSERT_TRUE(skel->SetAnimation(0, "idle", true));
    ASSERT_TRUE(skel->AddAnimation(0, "attack", false, 0));  // after idle's duration
    skel->Advance(0.5f);
    EXPECT_EQ(skel->GetCurrent(0).animation, "idle");
    skel->Advance(0.7f);  // 1.2: attack began at 1.0
    EXPECT_EQ(skel->GetCurrent(0).animation, "attack");
    // 1.2 minus the start at 1.0 gives 0.2; the tolerance covers float rounding in the sums.
    EXPECT_NEAR(skel->GetCurrent(0).trackTime, 0.2f, 1e-5f);
    // The track time runs on past the attack's duration: 0.2 + 0.5 = 0.7, though the animation
    // ends at 0.4. The end shows in `complete`, not in a clamped time.
    skel->Advance(0.5f);
    EXPECT_TRUE(skel->GetCurrent(0).complete);
    EXPECT_FLOAT_EQ(skel->GetCurrent(0).trackTime, 0.7f);
}

TEST_F(AnimTest, ScriptsDriveAnimatorsAndHearTheirEvents) {
    const SceneLoadResult scene = LoadSceneText(world_, kCharacter, "hero.scene.json");
    ASSERT_TRUE(scene) << scene.error;
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("hero", scene.roots.at(0)));
    // The closures write to a local table, which is then put in _G so that the second chunk can
    // read it. The nil leaves out the middle callback, and the state is returned before any frame
    // has run, so it is still idle.
    LuaResult r = env.DoString(R"(
        local log = {}
        local a = hero:GetComponent("Animator")
        a:AddEventListener("Hit", function(f, i, s) log[#log + 1] = string.format("hit %.1f %d %s", f, i, s) end)
        a:AddStateCallbacks("attack", function(name) log[#log + 1] = "in " .. name end, nil,
                            function(name) log[#log + 1] = "out " .. name end)
        a:SetTrigger("attack")
        _G.log, _G.anim = log, a
        return a:GetCurrentAnimatorStateInfo(0).name
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(), "idle");
    // The first frame takes the trigger, the event at 0.25 is passed three frames later, and the
    // end at 0.5 two or three frames after that, depending on rounding. Eight frames cover the
    // whole attack and the return to idle.
    for (int i = 0; i < 8; ++i) world_.RunFrame(0.1);  // the animator's Update advances it
    LuaResult after = env.DoString("return table.concat(log, ','), anim:GetCurrentAnimatorStateInfo(0).name");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.values.at(0).AsString(), "in attack,hit 1.5 3 slash,out attack");
    EXPECT_EQ(after.values.at(1).AsString(), "idle");
    EXPECT_EQ(Take(), (Lines{"Hit 3 slash 15"})) << "the native receiver hears it too";
}

}  // namespace
}  // namespace tessary
