// [scriptutil] The LuaUtil functions that forward to scene components, called from Lua against the
// real components: the character looks, fog presets, NPC wandering and triggers, the colour-grading
// ring, day and night, the adventure screen tint and its masks, the UI colour blend, tip actions and
// the navigation builder; and what each does when the object or the component is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptUtilFixture.h"
#include "actors/AdventureChangeMask.h"
#include "actors/AnimationEventView.h"
#include "actors/Enviroment.h"
#include "actors/HookData.h"
#include "actors/NpcHook.h"
#include "actors/NpcTrigger.h"
#include "actors/PixelProcess.h"
#include "actors/SceneTweaks.h"
#include "actors/TweenChange.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Transform.h"
#include "ui/visuals/ColorBlend.h"
#include "ui/widgets/UITipsExtension.h"

namespace tessary {
namespace {

// Builds the small object trees these tests need. The helpers return pointers to objects and
// components owned by the world, so a pointer is no longer valid once its object has been
// destroyed.
struct LuaUtilComponentsTest : testing::ScriptUtilFixture {
    SceneObject* Child(const std::string& name, SceneObject* parent) {
        SceneObject* o = world.CreateObject(name);
        // Passing false keeps the local placement, so the child sits at the parent's origin
        // instead of holding its world position.
        o->transform()->SetParent(parent->transform(), false);
        return o;
    }
    // A tinted piece: a mesh renderer with its ChangeMaterialBlock.
    MeshRenderer* Tinted(const std::string& name, SceneObject* parent) {
        SceneObject* o = Child(name, parent);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>("Standard"));
        // The block is told which renderer it tints, since nothing else in this setup connects the
        // two.
        o->AddComponent<ChangeMaterialBlock>()->render = r;
        return r;
    }
    // Reads the colour from the renderer's property block and not from its material, because the
    // tint is set per renderer.
    static Color Tint(MeshRenderer* r) {
        MaterialPropertyBlock b;
        r->GetPropertyBlock(b);
        return b.GetColor("_Color");
    }
    // Makes a mask whose colour and default flag are set before its object may be switched off, so
    // inactive masks carry full data as well.
    AdventureChangeMask* Mask(SceneObject* parent, const Color& color, bool isDefault, bool active = true) {
        SceneObject* o = Child("Mask", parent);
        auto* m = o->AddComponent<AdventureChangeMask>();
        m->color = color;
        m->isDefault = isDefault;
        o->SetActive(active);
        return m;
    }
};

// Follows one character through death, revival, freezing and thawing, reading the flags from the
// view and the colours from the renderer's property block.
TEST_F(LuaUtilComponentsTest, CharacterLooksReachTheAnimationEventView) {
    SceneObject* hero = world.CreateObject("Hero");
    auto* renderer = hero->AddComponent<MeshRenderer>();
    auto skin = std::make_shared<Material>("Standard");
    const auto texture = std::make_shared<Texture2D>(4, 4);
    skin->SetTexture("_MainTex", texture);
    renderer->SetSharedMaterial(skin);
    auto* view = hero->AddComponent<AnimationEventView>();
    // The view collects the renderer's texture on its first frame, so this must run before the
    // calls that rewrite the property block.
    Frame();
    Global("hero", hero);
    Run("native.LuaUtil.ProcessDead(hero)");
    EXPECT_TRUE(view->dead);
    Frame();
    EXPECT_LT(view->curvalue, 1.0f) << "the fade runs";
    Run("native.LuaUtil.Revive(hero)");
    EXPECT_FALSE(view->dead);
    EXPECT_TRUE(view->revive);

    MaterialPropertyBlock block;
    Run("native.LuaUtil.Frozen(hero, true)");
    renderer->GetPropertyBlock(block, 0);
    // Freezing sets a blue hit colour and a white selection colour, and thawing sets both back to
    // zero.
    EXPECT_EQ(block.GetColor("_HitColor"), Color(0, 0.34f, 0.98f, 0));
    EXPECT_EQ(block.GetColor("_SelectedColor"), Color(1, 1, 1, 1));
    Run("native.LuaUtil.Frozen(hero, false)");
    renderer->GetPropertyBlock(block, 0);
    EXPECT_EQ(block.GetColor("_HitColor"), Color(0, 0, 0, 0));
    EXPECT_EQ(block.GetColor("_SelectedColor"), Color(0, 0, 0, 0));
    EXPECT_EQ(block.GetTexture("_MainTex"), texture) << "the texture collected on the first frame";
}

TEST_F(LuaUtilComponentsTest, EnviromentTriggerPicksThePresetOfTheSceneInstance) {
    auto* env = world.CreateObject("Env")->AddComponent<Enviroment>();
    // The density copies the red part of the colour, so the two presets differ in both values: 1
    // for the first and 0.2 for the second.
    for (const Color& fog : {Color(1, 1, 1, 1), Color(0.2f, 0.3f, 0.4f, 1)}) {
        auto preset = std::make_shared<RenderData>();
        preset->fogColor = fog;
        preset->fogDensity = fog.r;
        env->renderDataList.push_back(preset);
    }
    Frame();  // its first frame makes it the instance
    // Indexes start at 0, so 1 picks the second preset.
    Run("native.LuaUtil.SetEnviromentTrigger(1)");
    EXPECT_EQ(env->fogColor, Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_FLOAT_EQ(env->fogDensity, 0.2f);
    Run("native.LuaUtil.SetEnviromentTrigger(7)");
    EXPECT_EQ(env->fogColor, Color(0.2f, 0.3f, 0.4f, 1)) << "an index beyond the list changes nothing";
    // The instance is destroyed and a frame run to complete that, so the last call finds no
    // instance and must pass without an error.
    Destroy(env->sceneObject());
    Frame();
    Run("native.LuaUtil.SetEnviromentTrigger(0)");  // gone: nothing
}

// The numbers differ from one another so that swapped arguments would show: radius 2, shortest
// move 0.5, pause from 1 to 3, speed 4, and then the centre (10, 0, -5).
TEST_F(LuaUtilComponentsTest, NpcHookIsAddedConfiguredStartedAndRemoved) {
    SceneObject* npc = world.CreateObject("Npc");
    Global("npc", npc);
    Run("native.LuaUtil.SetNpcHook(npc, 2, 0.5, 1, 3, 4, 10, 0, -5)");
    auto* hook = npc->GetComponent<NpcHook>();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->moveRadius, 2.0f);
    EXPECT_EQ(hook->minMoveDistance, 0.5f);
    EXPECT_EQ(hook->minDuration, 1.0f);
    EXPECT_EQ(hook->maxDuration, 3.0f);
    EXPECT_EQ(hook->moveSpeed, 4.0f);
    EXPECT_EQ(hook->_centerPosition, Vector3(10, 0, -5));
    EXPECT_TRUE(hook->_isStart);
    Frame();
    EXPECT_EQ(hook->_status, NpcHook::NpcIdleStatus::Move);
    // The target is picked within the radius around the centre, not around the NPC, which stands
    // at the origin. The small margin allows for float rounding.
    EXPECT_LE((hook->_targetPosition - Vector3(10, 0, -5)).magnitude(), 2.0f + 1e-4f);

    // Again on the same NPC: the one hook is reconfigured, not doubled.
    Run("native.LuaUtil.SetNpcHook(npc, 0, 0, 2, 2, 1, 0, 0, 0)");
    EXPECT_EQ(npc->GetComponents<NpcHook>().size(), 1u);
    EXPECT_EQ(hook->moveRadius, 0.0f);
    // Configuring again also returns the hook from Move to None, so the old walk does not go on
    // with new values.
    EXPECT_EQ(hook->_status, NpcHook::NpcIdleStatus::None);

    Run("native.LuaUtil.RemoveNpcHook(npc)");
    // The hook is disabled at once but leaves the object only when the frame runs, so the pointer
    // may be read here and not after the next line.
    EXPECT_TRUE(hook->isDisable());
    Frame();
    EXPECT_EQ(npc->GetComponent<NpcHook>(), nullptr);
}

// The list uses Lua's indexes from 1 while the names count from 0, so entry 1 is Npc0 with id 100
// and entry 3 is Npc2 with id 102.
TEST_F(LuaUtilComponentsTest, NpcTriggersAreSwitchedAndListed) {
    SceneObject* village = world.CreateObject("Village");
    NpcTrigger* npcs[3];
    for (int i = 0; i < 3; ++i) {
        npcs[i] = Child("Npc" + std::to_string(i), village)->AddComponent<NpcTrigger>();
        npcs[i]->npcId = 100 + i;
    }
    SceneObject* body = Child("Body", npcs[0]->sceneObject());
    npcs[0]->animator = body->AddComponent<Animator>();
    // The last NPC is switched off to prove that the list includes inactive objects.
    npcs[2]->sceneObject()->SetActive(false);
    Global("village", village);
    Global("npc0", npcs[0]->sceneObject());
    Run(R"(
        local all = native.LuaUtil.GetAllNpc(village)
        assert(#all == 3, 'inactive ones too: ' .. #all)
        for i = 1, 3 do
            assert(all[i].id == 99 + i, 'id ' .. tostring(all[i].id))
            assert(all[i].obj.name == 'Npc' .. (i - 1), all[i].obj.name)
        end
        native.LuaUtil.SetNpcActive(npc0, false)
    )");
    EXPECT_FALSE(npcs[0]->sceneObject()->activeSelf());
    // activeSelf is the object's own flag and would stay true if only the parent were inactive, so
    // Body must have been switched off itself.
    EXPECT_FALSE(body->activeSelf()) << "the animator's object follows";
}

// The calls take a parent object and search below it for the ring.
TEST_F(LuaUtilComponentsTest, PixelProcessCallsReachTheFirstRingBelow) {
    SceneObject* ground = world.CreateObject("Ground");
    // The inactive ring is created as the first child, so a search that did not skip it would
    // choose the wrong one.
    SceneObject* inactive = Child("Off", ground);
    auto* hidden = inactive->AddComponent<PixelProcess>();
    inactive->SetActive(false);
    auto* ring = Child("Ring", ground)->AddComponent<PixelProcess>();
    Global("ground", ground);
    Run("native.LuaUtil.SetPixelProcess(ground, native.Vector3(1, 2, 3), 4)");
    EXPECT_EQ(ring->TargetPosition, Vector3(1, 2, 3));
    EXPECT_EQ(ring->distance, 4.0f);
    EXPECT_EQ(hidden->TargetPosition, PixelProcess::infinity) << "an inactive ring is skipped";
    struct Case {
        int status;
        PixelProcess::PixelStatus expected;
    };
    // None comes last because the ring would otherwise show it without the call having changed
    // anything.
    for (const Case& c : {Case{1, PixelProcess::PixelStatus::Spread}, Case{2, PixelProcess::PixelStatus::Back},
                          Case{0, PixelProcess::PixelStatus::None}}) {
        Run("native.LuaUtil.SetPixelProcessStatus(ground, " + std::to_string(c.status) + ")");
        EXPECT_EQ(ring->status, c.expected) << c.status;
    }
    // The ring is set spreading again and given a frame, so that closing it has a status, a target
    // and a distance to clear.
    Run("native.LuaUtil.SetPixelProcessStatus(ground, 1)");
    Frame();
    Run("native.LuaUtil.ClosePixelProcess(ground)");
    EXPECT_EQ(ring->status, PixelProcess::PixelStatus::None);
    // The infinity value marks a ring without a target. It is also what the untouched ring above
    // still holds.
    EXPECT_EQ(ring->TargetPosition, PixelProcess::infinity);
    EXPECT_EQ(ring->distance, 0.0f);
}

// Without blending, switching on puts the time straight to 1000. With blending, either direction
// restarts the time at 0.
TEST_F(LuaUtilComponentsTest, ChangeDayTimeSwitchesTheRunner) {
    auto* runner = world.CreateObject("Switch")->AddComponent<TweenChangeRunner>();
    Global("switch", runner->sceneObject());
    struct Case {
        bool isLerp;
        const char* call;
        bool start;
        float time;
    };
    for (const Case& c : {Case{false, "native.LuaUtil.ChangeDayTime(switch, true)", true, 1000.0f},
                          Case{true, "native.LuaUtil.ChangeDayTime(switch, false)", false, 0.0f},
                          Case{true, "native.LuaUtil.ChangeDayTime(switch, true)", true, 0.0f}}) {
        runner->isLerp = c.isLerp;
        // The time starts at 5, which is neither expected result, so a call that left it alone
        // would fail.
        runner->m_Time = 5.0f;
        Run(c.call);
        EXPECT_EQ(runner->m_Start, c.start) << c.call;
        EXPECT_EQ(runner->m_Time, c.time) << c.call;
    }
}

TEST_F(LuaUtilComponentsTest, ScreenTintReachesEveryBlockInactiveOnesToo) {
    SceneObject* screen = world.CreateObject("Screen");
    MeshRenderer* near = Tinted("Near", screen);
    // The second piece hangs below the first and is switched off, so the tint must go down more
    // than one level and reach inactive objects.
    MeshRenderer* far = Tinted("Far", near->sceneObject());
    far->sceneObject()->SetActive(false);
    Global("screen", screen);
    Run("native.LuaUtil.ChangeAdventureScreenMaterial(screen, native.Color(1, 0, 0, 1))");
    EXPECT_EQ(Tint(near), Color(1, 0, 0, 1));
    EXPECT_EQ(Tint(far), Color(1, 0, 0, 1));

    Run("native.LuaUtil.ChangeAdventureScreenMaterialTween(screen, native.Color(0, 0, 1, 1), 0.5)");
    // Halfway through the half-second blend, blue must lie strictly between its start and end
    // values.
    Frame(0.25);
    EXPECT_GT(Tint(near).b, 0.0f);
    EXPECT_LT(Tint(near).b, 1.0f);
    // This brings the total to 0.65 s, past the 0.5 s of the blend, so the colour must equal the
    // target exactly with no overshoot.
    Frame(0.1, 4);
    EXPECT_EQ(Tint(near), Color(0, 0, 1, 1));
}

// The order of the masks matters: the first is active but no default, the second is a default but
// inactive, and the third is both, so it is chosen. The fourth would qualify too but comes later.
TEST_F(LuaUtilComponentsTest, MasksGiveTheirColoursAndIds) {
    SceneObject* masks = world.CreateObject("Masks");
    AdventureChangeMask* plain = Mask(masks, Color(0, 1, 0, 1), false);
    AdventureChangeMask* hiddenDefault = Mask(masks, Color(0, 0, 1, 1), true, false);
    AdventureChangeMask* active = Mask(masks, Color(1, 1, 0, 1), true);
    Mask(masks, Color(1, 0, 1, 1), true);
    SceneObject* screen = world.CreateObject("Screen");
    MeshRenderer* tinted = Tinted("Piece", screen);
    Global("masks", masks);
    Global("screen", screen);
    Global("empty", world.CreateObject("Empty"));
    // The ids are handed to Lua as globals, since the chunk has to compare them with what the
    // functions return.
    ASSERT_TRUE(env->SetGlobal("plainUid", plain->_uid));
    ASSERT_TRUE(env->SetGlobal("hiddenUid", hiddenDefault->_uid));
    ASSERT_TRUE(env->SetGlobal("activeUid", active->_uid));
    Run(R"(
        local U, C = native.LuaUtil, native.Color
        -- The first active default mask colours the screen.
        assert(U.SetAdventureScreenMaterialDefault(masks, screen) == activeUid)
        assert(U.SetAdventureScreenMaterialDefault(empty, screen) == -1)
        -- Colours by id, inactive masks included.
        assert(U.GetAdventureScreenMaterialColor(masks, plainUid) == C(0, 1, 0, 1))
        assert(U.GetAdventureScreenMaterialColor(masks, hiddenUid) == C(0, 0, 1, 1))
        assert(U.GetAdventureScreenMaterialColor(masks, -5) == C(0, 0, 0, 0))
        assert(U.GetAdventureScreenMaterialColor(nil, plainUid) == C(0, 0, 0, 0))
    )");
    EXPECT_EQ(Tint(tinted), Color(1, 1, 0, 1));

    struct Case {
        const char* call;
        int uid;
        Color tint;
    };
    // The cases run in order and share one screen: the last two change nothing, so they expect the
    // grey left by the case before them. A return of -1 means that no mask matched.
    const Case cases[] = {
        {"SetAdventureScreenMaterialColor(masks, screen, native.Color(0, 1, 0, 1))", plain->_uid, Color(0, 1, 0, 1)},
        {"SetAdventureScreenMaterialColor(masks, screen, native.Color(0, 0, 1, 1))", hiddenDefault->_uid,
         Color(0, 0, 1, 1)},
        // A colour no mask has still recolours the screen.
        {"SetAdventureScreenMaterialColor(masks, screen, native.Color(0.5, 0.5, 0.5, 1))", -1,
         Color(0.5f, 0.5f, 0.5f, 1)},
        // No masks object: nothing happens.
        {"SetAdventureScreenMaterialColor(nil, screen, native.Color(1, 0, 0, 1))", -1, Color(0.5f, 0.5f, 0.5f, 1)},
        {"SetAdventureScreenMaterialDefault(nil, screen)", -1, Color(0.5f, 0.5f, 0.5f, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval<int>(std::string("native.LuaUtil.") + c.call), c.uid) << c.call;
        EXPECT_EQ(Tint(tinted), c.tint) << c.call;
    }
}

TEST_F(LuaUtilComponentsTest, AlphaBlendTimingIsSetOnTheFirstFadeBelow) {
    SceneObject* panel = world.CreateObjectWith<RectTransform>("Panel", canvas->transform());
    SceneObject* icon = world.CreateObjectWith<RectTransform>("Icon", panel->transform());
    icon->AddComponent<Image>();
    auto* fade = icon->AddComponent<AlphaUITrans>();
    fade->state.baseColor = Color(1, 1, 1, 0);
    fade->state.targetColor = Color(1, 1, 1, 1);
    // Switching the icon off and on makes the fade active again after its colours have been set.
    icon->SetActive(false);
    icon->SetActive(true);
    Global("panel", panel);
    Run("native.LuaUtil.SetAlphaTransTime(panel, 0.5, 4)");
    EXPECT_EQ(fade->state.delaytime, 0.5f);
    EXPECT_EQ(fade->state.usetime, 4.0f);
    // After 0.4 s the delay of 0.5 s has not passed, so the alpha is still 0.
    Frame(0.1, 4);
    EXPECT_EQ(icon->GetComponent<Image>()->color(), Color(1, 1, 1, 0)) << "still waiting for the delay";
    // Now 0.9 s have passed, 0.4 of them after the delay. The value 4 works as a rate, not a
    // duration: at 4 per second the blend takes 0.25 s and is done, while over 4 seconds the alpha
    // would be only about 0.1.
    Frame(0.1, 5);
    EXPECT_EQ(icon->GetComponent<Image>()->color(), Color(1, 1, 1, 1)) << "a quarter second of blending";
}

// The script function is stored as the native downAction, so the test can run it from C++ without
// any input event.
TEST_F(LuaUtilComponentsTest, TipsActionRunsTheScriptFunctionWithTheGivenCamera) {
    SceneObject* tip = world.CreateObjectWith<RectTransform>("Tip", canvas->transform());
    auto* tips = tip->AddComponent<UITipsExtension>();
    auto* camera = world.CreateObject("UICamera")->AddComponent<Camera>();
    Global("tip", tip);
    Global("camera", camera);
    Run("downs = 0; native.LuaUtil.AddTipsExtensionAction(tip, function() downs = downs + 1 end, camera)");
    EXPECT_EQ(tips->uicamera.TryGet(), camera);
    ASSERT_TRUE(tips->downAction);
    tips->downAction();
    tips->downAction();
    EXPECT_EQ(Eval<int>("downs"), 2);
    // A nil camera is accepted here, and the call still installs the new function.
    Run("native.LuaUtil.AddTipsExtensionAction(tip, function() downs = -1 end, nil)");
    tips->downAction();
    EXPECT_EQ(Eval<int>("downs"), -1) << "the new function replaces the old one";
}

TEST_F(LuaUtilComponentsTest, NavigationIsTheBuilderBelow) {
    SceneObject* piece = world.CreateObject("Piece");
    // The builder sits two levels below the object, so looking at direct children alone would miss
    // it.
    SceneObject* floor = Child("Floor", Child("Track", piece));
    floor->AddComponent<BuildNavMesh>();
    Global("piece", piece);
    Run("assert(native.LuaUtil.GetNavigation(piece).gameObject.name == 'Floor')");
}

// Script authors see only the error text, so it has to name both the function and the component
// that was not found.
TEST_F(LuaUtilComponentsTest, MissingComponentsAreScriptErrorsNamingThem) {
    Global("plain", world.CreateObject("plain"));
    struct Case {
        const char* call;
        const char* component;
    };
    const Case cases[] = {
        {"ProcessDead(plain)", "AnimationEventView"},
        {"Revive(plain)", "AnimationEventView"},
        {"Frozen(plain, true)", "AnimationEventView"},
        {"RemoveNpcHook(plain)", "NpcHook"},
        {"SetNpcActive(plain, true)", "NpcTrigger"},
        {"SetPixelProcess(plain, native.Vector3(0, 0, 0), 1)", "PixelProcess"},
        {"SetPixelProcessStatus(plain, 1)", "PixelProcess"},
        {"ClosePixelProcess(plain)", "PixelProcess"},
        {"SetAlphaTransTime(plain, 1, 1)", "AlphaUITrans"},
    };
    for (const Case& c : cases) {
        const std::string call = std::string("native.LuaUtil.") + c.call;
        const LuaResult r = env->DoString(call);
        EXPECT_FALSE(r.ok) << call;
        // Cuts the call at its bracket to get the function name: "ProcessDead(plain)" gives
        // "ProcessDead", and the error must contain "LuaUtil.ProcessDead".
        const std::string function = std::string(c.call).substr(0, std::string(c.call).find('('));
        EXPECT_NE(r.error.find("LuaUtil." + function), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.component), std::string::npos) << r.error;
    }
    // These functions refuse a nil object. The last call has a masks object but a nil screen,
    // which is an error, whereas nil masks give -1 in the mask test above.
    for (const char* call : {"ProcessDead(nil)", "SetNpcHook(nil, 1, 1, 1, 1, 1, 0, 0, 0)", "SetNpcActive(nil, true)",
                             "ClosePixelProcess(nil)", "SetAlphaTransTime(nil, 1, 1)",
                             "SetAdventureScreenMaterialColor(plain, nil, native.Color(1, 1, 1, 1))"}) {
        const LuaResult r = env->DoString(std::string("native.LuaUtil.") + call);
        EXPECT_FALSE(r.ok) << call;
        EXPECT_NE(r.error.find("is nil"), std::string::npos) << r.error;
    }
    // GetNavigation is the exception: when it finds no builder it returns nil instead of raising
    // an error.
    Run("assert(native.LuaUtil.GetNavigation(plain) == nil)");
}

}  // namespace
}  // namespace tessary
