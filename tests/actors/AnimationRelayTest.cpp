// [actors] Clip events, animator states and timeline signals relayed to the AnimationEvent chunks
// with their argument slots; the character's fade; hand animations; the dialog track.
#include <string>
#include <vector>

#include "actors/AnimationEventView.h"
#include "actors/DoAnimationAction.h"
#include "actors/StateRelays.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"
#include "ScriptedActorFixture.h"

namespace tessary::actors_test {
namespace {

// Replaces the script-side AnimationEvent table with a recorder, so a test plays a clip, state or
// timeline, runs frames and compares the recorded calls with the text from TakeLog.
class AnimationRelayTest : public ScriptedActorFixture {
protected:
    // The table is empty, so each lookup falls to __index, which builds a recorder for whatever
    // chunk name is asked for; tests need not declare their chunks. Floats are written with two
    // decimals (1.5 becomes 1.50) and an empty slot as nil.
    AnimationRelayTest() {
        // Every chunk notes its name and the four slots (objects by name).
        Lua(R"(
            AnimationEvent = setmetatable({}, {__index = function(_, name)
                return function()
                    local s = native.AnimationEventView.anilist
                    local out = {name}
                    for i = 0, 3 do
                        local v = s[i]
                        if type(v) == "userdata" then v = v.name end
                        if math.type(v) == "float" then v = string.format("%.2f", v) end
                        out[#out + 1] = tostring(v)
                    end
                    note(table.unpack(out))
                end
            end}))");
    }

    // A character playing one clip that carries `events`.
    Animation* MakeCharacter(std::vector<AnimationEvent> events) {
        // The name matters: it is what the expected logs show in the first slot. The view sits on
        // the same object as the Animation whose clip carries the events.
        SceneObject* hero = world_.CreateObject("Hero");
        hero->AddComponent<AnimationEventView>();
        // The clip lasts 2 s and does not loop, so events passed to this helper need times below 2
        // and are reached once.
        AnimationClip clip{"attack", 2.0f, false, std::move(events)};
        auto* animation = hero->AddComponent<Animation>();
        animation->AddClip(clip, "attack");
        animation->Play("attack");
        return animation;
    }
};

TEST_F(AnimationRelayTest, EveryClipEventRunsItsChunkWithItsSlotOrder) {
    struct Case {
        const char* event;
        const char* expected;
    };
    // SkillAction is the only row with the float ahead of the integer (1.50 7). The two shoot
    // events run chunks whose names lack the Skill prefix. The payload is the same in all rows, so
    // a slot left over from an earlier relay reads like a fresh one here; the Rush test uses
    // differing payloads to tell them apart.
    const Case cases[] = {
        {"SkillAction", "SkillAction Hero 1.50 7 s"},
        {"HidePlayer", "HidePlayer Hero 7 1.50 s"},
        {"TimeScale", "TimeScale Hero 7 1.50 s"},
        {"EffectPlay", "EffectPlay Hero 7 1.50 s"},
        {"SkillActionShoot", "ActionShoot Hero 7 1.50 s"},
        {"SkillActionSequenceShoot", "ActionSequenceShoot Hero 7 1.50 s"},
        {"PlaySound", "PlaySound Hero 7 1.50 s"},
        {"NextAction", "NextAction Hero 7 1.50 s"},
        {"CameraShake", "CameraShake Hero 7 1.50 s"},
        // The shorter relays leave the later slots as the previous relay wrote them.
        {"ShowPlayer", "ShowPlayer Hero 7 1.50 s"},
        {"Rush", "Rush Hero 7 1.50 s"},
        {"Back", "Back Hero 7 1.50 s"},
        {"ActionEnd", "ActionEnd Hero 7 1.50 s"},
    };
    std::vector<AnimationEvent> events;
    float t = 0.1f;
    // t grows before it is stored, so the first event lies at 0.2 s and the thirteenth at about
    // 1.4 s, in table order and inside the 2 s clip. The 100 frames of 0.02 s below then play the
    // clip to its end.
    for (const Case& c : cases) events.push_back({t += 0.1f, c.event, 1.5f, 7, "s"});
    MakeCharacter(events);
    Frames(100);
    std::string expected;
    for (const Case& c : cases) expected += (expected.empty() ? "" : " | ") + std::string(c.expected);
    EXPECT_EQ(TakeLog(), expected);
}

// Rush writes just the object and the integer: the integer goes from 3 to 4, while 0.25 and boom
// remain from PlaySound. Its own 9.0 and dash never reach the script.
TEST_F(AnimationRelayTest, RushAfterPlaySoundLeavesTheSoundsFloatAndString) {
    MakeCharacter({{0.1f, "PlaySound", 0.25f, 3, "boom"}, {0.2f, "Rush", 9.0f, 4, "dash"}});
    Frames(20);
    EXPECT_EQ(TakeLog(), "PlaySound Hero 3 0.25 boom | Rush Hero 4 0.25 boom");
}

// None of the three events may run a chunk, and together they log the error line exactly once.
// Stay and stay differ only in case and are separate event names.
TEST_F(AnimationRelayTest, TheQuietAndMistakenReceivers) {
    MakeCharacter({{0.1f, "enterAttackEvent", 0, 0, ""}, {0.2f, "Stay", 0, 0, ""}, {0.3f, "stay", 0, 0, ""}});
    Frames(20);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(LogCount("error state name == Hero"), 1);
}

TEST_F(AnimationRelayTest, BeforeTheScriptsStartTheRelaysDoNothing) {
    // Without a script environment there is nothing to relay to; the events must then pass without
    // logging an error.
    ScriptHost::env.reset();
    MakeCharacter({{0.1f, "SkillAction", 1, 2, "x"}, {0.2f, "DrawCard", 0, 0, ""}});
    // Added after Play but before the first frame, so the receiver is in place when DrawCard comes
    // at 0.2 s.
    world_.Find("Hero")->AddComponent<DrawCardEvent>();
    Frames(20);
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u) << log_->Text();
    // ScriptHost::env is shared beyond this fixture, so the test puts a new environment in the
    // place of the one it dropped.
    ScriptHost::env = std::make_shared<LuaEnv>();
}

TEST_F(AnimationRelayTest, StateEnterOverAndExitOncePerEntryAndTheStateSound) {
    SceneObject* body = world_.CreateObject("Body");
    auto* animator = body->AddComponent<Animator>();
    animator->clips = {{"walk", 0.5f, true, {}}, {"rest", 1.0f, true, {}}};
    animator->states = {{"Walk", "walk", 1.0f}, {"Rest", "rest", 1.0f}};
    animator->parameters = {{"stop", AnimatorParameterType::Trigger}};
    // One trigger serves both directions, so each SetTrigger moves the animator to the other
    // state.
    animator->transitions = {{"Walk", "Rest", {{"stop", AnimatorConditionMode::If, 0}}, false, 1.0f},
                             {"Rest", "Walk", {{"stop", AnimatorConditionMode::If, 0}}, false, 1.0f}};
    animator->defaultState = "Walk";
    auto* relays = body->AddComponent<AnimatorStateRelays>();
    // A controller entry pairs a state with the name to report; an empty name falls back to the
    // state's own, which is why Rest is logged as Rest and Walk as walking. Sound 0 plays nothing,
    // so entering Walk logs no OnStatePlaySound, while Rest reports 42.
    relays->controllers = {{"Walk", "walking"}, {"Rest", ""}};
    relays->sounds = {{"Walk", 0}, {"Rest", 42}};
    ASSERT_TRUE(relays->AttachTo(animator));
    Frames(40);  // 0.8 s in Walk: over once, although the clip loops
    EXPECT_EQ(TakeLog(), "OnStateEnter walking Body nil nil | OnStateOver walking Body nil nil");
    animator->SetTrigger("stop");
    Frames(5);  // left after 0.1 s: no over
    // The order is part of the check: the old state's exit, the new state's enter, then its sound.
    EXPECT_EQ(TakeLog(),
              "OnStateExit walking Body nil nil | OnStateEnter Rest Body nil nil | OnStatePlaySound Body 42 nil nil");
    animator->SetTrigger("stop");
    Frames(1);
    EXPECT_EQ(TakeLog(), "OnStateExit Rest Body nil nil | OnStateEnter walking Body nil nil");
}

TEST_F(AnimationRelayTest, ATimelineSignalAndADrawCardEventRunTheirChunks) {
    SceneObject* cut = world_.CreateObject("Cut");
    cut->AddComponent<TimeLineCallback>();
    cut->AddComponent<DrawCardEvent>();
    auto* director = cut->AddComponent<PlayableDirector>();
    director->duration = 1.0f;
    // The signal comes at 0.5 s and the DrawCard clip event at 0.1 s, so DrawCard is logged first
    // although the director started first. The 60 frames make 1.2 s, past the end of both.
    director->signals = {{0.5f, "playFinish"}};
    director->Play();
    auto* animation = cut->AddComponent<Animation>();
    animation->AddClip({"deal", 1.0f, false, {{0.1f, "DrawCard", 0, 0, ""}}}, "deal");
    animation->Play("deal");
    Frames(60);
    EXPECT_EQ(TakeLog(), "DrawCard Cut nil nil nil | TimeLineComplete Cut nil nil nil");
}

// Each renderer takes 0.01 off the shared value, so three of them lower curvalue by 0.03 a frame:
// 1 to 0.97, then 0.94.
TEST_F(AnimationRelayTest, ThreeRenderersFadeByThreeStepsAFrame) {
    SceneObject* hero = world_.CreateObject("Hero");
    for (int i = 0; i < 3; ++i) {
        SceneObject* part = world_.CreateObject("Part");
        part->transform()->SetParent(hero->transform(), false);
        part->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Standard"));
    }
    auto* view = hero->AddComponent<AnimationEventView>();
    Frames(1);
    view->dead = true;
    Frames(1);
    EXPECT_NEAR(view->curvalue, 0.97f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(view->curvalue, 0.94f, 1e-5f);
    MaterialPropertyBlock block;
    // The last renderer's block holds the same 0.94 as curvalue, so it is written after the
    // frame's third step.
    view->mat.back().TryGet()->GetPropertyBlock(block);
    EXPECT_NEAR(block.GetFloat("_Alpha"), 0.94f, 1e-5f) << "the last renderer is one step further";
    // Fading is switched off as revival is switched on. A single frame brings the alpha back to 1
    // without steps, and the view clears revive itself.
    view->dead = false;
    view->revive = true;
    Frames(1);
    view->mat.front().TryGet()->GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Alpha"), 1.0f);
    EXPECT_FALSE(view->revive);
}

TEST_F(AnimationRelayTest, ThawLogsASlotWithoutItsTexture) {
    SceneObject* hero = world_.CreateObject("Hero");
    auto skin = std::make_shared<Material>("Standard");
    skin->SetTexture("_MainTex", std::make_shared<Texture2D>(4, 4));
    // Slot 0 has a material with a texture and slot 1 has no material, so the renderer has two
    // slots but the view records one texture.
    hero->AddComponent<MeshRenderer>()->SetSharedMaterials({skin, nullptr});
    auto* view = hero->AddComponent<AnimationEventView>();
    Frames(1);
    ASSERT_EQ(view->maintextures.size(), 1u) << "a missing material adds nothing";
    // The thaw goes by material slot, not by recorded texture: slot 1 finds no texture and is
    // logged by its index, while slot 0 stays quiet.
    view->BackToIce();
    EXPECT_EQ(LogCount("texture nil index == 1  name == Hero"), 1) << log_->Text();
    EXPECT_EQ(LogCount("texture nil index == 0"), 0);
}

TEST_F(AnimationRelayTest, HandAnimationsPlayByNameAndAnIndexOutOfRangeIsAnError) {
    SceneObject* hands = world_.CreateObject("Hands");
    SceneObject* model = world_.CreateObject("Model");
    model->transform()->SetParent(hands->transform(), false);
    // The Animation is on a child of the object that holds the action, so the action has to find
    // it below itself.
    auto* animation = model->AddComponent<Animation>();
    animation->AddClip({"idle", 1.25f, true, {}}, "idle");
    auto* action = hands->AddComponent<DoAnimationAction>();
    ASSERT_TRUE(ScriptHost::env->SetGlobal("action", action));
    // The same clip is played by index and then by name; both calls return its length, 1.25 s.
    const LuaResult r = Lua("return action:PlayAni(0), action:PlayAnim('idle')");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<float>(r.values[0].AsNumber()), 1.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(r.values[1].AsNumber()), 1.25f);
    EXPECT_EQ(animation->GetClipCount(), 1) << "the held clip is not added again";
    EXPECT_TRUE(animation->IsPlaying("idle"));
    // With one name held, 0 is the only valid index. Both 3 and -1 must fail the script call with
    // an error, not return a length.
    for (const char* call : {"action:PlayAni(3)", "action:PlayAni(-1)"}) {
        const LuaResult bad = ScriptHost::env->DoString(call, "test");
        EXPECT_FALSE(bad.ok) << call;
        EXPECT_NE(bad.error.find("outside the 1 animation names"), std::string::npos) << bad.error;
    }
}

TEST_F(AnimationRelayTest, TheDialogTrackShowsItsLineWhileTheClipPlays) {
    SceneObject* cut = world_.CreateObject("Cut");
    SceneObject* bubble = world_.CreateObject("Bubble");
    bubble->transform()->SetParent(cut->transform(), false);
    SceneObject* line = world_.CreateObject("Line");
    line->transform()->SetParent(bubble->transform(), false);
    auto* text = line->AddComponent<Text>();
    // Hidden at the start, so the later checks show that the clip itself switches the line's
    // parent on and off.
    bubble->SetActive(false);
    auto* director = cut->AddComponent<PlayableDirector>();
    director->duration = 2.0f;
    // Each clip gives a target path, a kind, a start, a duration and a text. The first covers 0.5
    // to 1.5 s; the second names an object that does not exist and covers 0.5 to 0.7 s.
    director->clips = {{"Bubble/Line", "PlayerDialogClip", 0.5f, 1.0f, "你好"}, {"Missing", "PlayerDialogClip", 0.5f, 0.2f, "x"}};
    director->Play();
    // 0.6 s: both clips are active, and the missing target is logged once, not on each frame.
    Frames(30);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_EQ(text->text(), "你好");
    EXPECT_EQ(LogCount("dialog text is null"), 1);
    // 1.6 s: the line's clip ended at 1.5 s, so the bubble is hidden again while the director
    // still runs.
    Frames(50);
    EXPECT_FALSE(bubble->activeSelf());
}

TEST_F(AnimationRelayTest, WithoutContentIceStillTintsAndUnknownHandAnimationsAreErrors) {
    SceneObject* hero = world_.CreateObject("Hero");
    auto* renderer = hero->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Material>("Standard"));
    auto* view = hero->AddComponent<AnimationEventView>();
    Frames(1);
    // The tint is written whether or not an ice texture is found; without one the block gets no
    // _MainTex.
    view->Ice();
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block, 0);
    EXPECT_EQ(block.GetColor("_HitColor"), Color(0, 0.34f, 0.98f, 0));
    EXPECT_EQ(block.GetTexture("_MainTex"), nullptr) << "no ice texture in the content";

    SceneObject* hands = world_.CreateObject("Hands");
    hands->AddComponent<Animation>();
    auto* action = hands->AddComponent<DoAnimationAction>();
    // An unknown name differs from a bad index: it logs an error and returns a length of 0, and no
    // clip is added.
    EXPECT_EQ(action->PlayAnim("wave"), 0.0f);
    EXPECT_EQ(LogCount("no hand animation \"wave\""), 1);
    EXPECT_EQ(hands->GetComponent<Animation>()->GetClipCount(), 0);
}

}  // namespace
}  // namespace tessary::actors_test
