// [visuals] Effect and adaptation components: pose tweens, delayed parts, picture and effect
// stretching, real-time particles and the event-handling set-up, and their reach from the scripts.
#include <gtest/gtest.h>

#include <cmath>

#include "VisualsFixture.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/visuals/AdaptComponents.h"
#include "ui/visuals/EffectShow.h"
#include "ui/visuals/TransTween.h"

namespace tessary {
namespace {

using testing::VisualsFixture;

::testing::AssertionResult SameVec(const Vector3& a, const Vector3& b, float tolerance = 0.0f) {
    // With the default tolerance of 0 the components must be equal. A NaN on either side fails
    // too, since its comparison is false.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

TEST(TransTweenTest, PlaysFromStartToEndPoseThenIdles) {
    VisualsFixture f;
    SceneObject* o = f.world.CreateObject("Mover");
    // The object stays inactive until the poses and the time are set, so activation already sees
    // the final values.
    o->SetActive(false);
    auto* tween = o->AddComponent<TransTween>();
    tween->frompos = {0, 0, 0};
    tween->topos = {10, 0, 0};
    tween->fromquatation = {0, 0, 0};
    tween->toquatation = {0, 90, 0};
    tween->smoothtime = 1.0f;
    o->SetActive(true);
    // Activation alone plays nothing: the tween counts as finished until Reset is called.
    EXPECT_TRUE(tween->isFinish);
    ASSERT_TRUE(f.env->SetGlobal("tween", tween));
    f.Run("tween:Reset()");
    f.Frame(0.25);
    EXPECT_NEAR(o->transform()->localPosition().x, 2.5f, 1e-3);
    tween->SetDestination();  // overwritten by the next frame of play
    EXPECT_NEAR(o->transform()->localPosition().x, 10.0f, 1e-3);
    f.Frame(0.25);
    EXPECT_NEAR(o->transform()->localPosition().x, 5.0f, 1e-3);
    f.Frame(0.25, 2);  // one second played: the end pose
    EXPECT_NEAR(o->transform()->localPosition().x, 10.0f, 1e-3);
    EXPECT_NEAR(o->transform()->eulerAngles().y, 90.0f, 1e-2);
    // Reaching the end pose and finishing are two steps. The frame that completes the second only
    // sets the pose; the next one raises isFinish and puts curtime back to 0.
    EXPECT_FALSE(tween->isFinish);
    f.Frame(0.25);
    EXPECT_TRUE(tween->isFinish);
    EXPECT_EQ(tween->curtime, 0.0f);

    // A smooth time of 0 jumps to the end pose.
    tween->smoothtime = 0.0f;
    f.Run("tween:Reset()");
    // Reset itself moves the node back to the start pose, before any frame runs.
    EXPECT_NEAR(o->transform()->localPosition().x, 0.0f, 1e-3);
    f.Frame();
    EXPECT_TRUE(SameVec(o->transform()->localPosition(), {10, 0, 0}, 1e-3f));
    // Unlike the timed run, a zero time sets the end pose and finishes in the same frame.
    EXPECT_TRUE(tween->isFinish);
}

TEST(EffectShowTest, PartsAppearAfterDelaysCountedInThirtiethsOfASecond) {
    VisualsFixture f;
    SceneObject* o = f.world.CreateObject("Effect");
    o->SetActive(false);
    auto* show = o->AddComponent<EffectShow>();
    SceneObject* first = f.world.CreateObject("First", o->transform());
    SceneObject* second = f.world.CreateObject("Second", o->transform());
    SceneObject* spare = f.world.CreateObject("Spare", o->transform());
    // Delays are counts of 0.033 s, paired with the parts by index: 0 for the first, 15 for the
    // second, and the 3 has no partner.
    show->delaytime = {0, 15, 3};  // one delay more than parts: only the pairs are used
    show->delayobj = {first->GetHandle(), second->GetHandle()};
    o->SetActive(true);
    // Activation hides the paired parts at once, so none of them is seen before its delay is over.
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    f.Frame(0.05);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    int frames = 1;
    // The limit of 40 frames keeps a part that never appears from hanging the test.
    while (!second->activeSelf() && frames < 40) {
        f.Frame(0.05);
        ++frames;
    }
    // The count starts at 1 for the frame above. Ten frames of 0.05 s make up the 0.5 s, and the
    // part appears on the one after them.
    EXPECT_EQ(frames, 11);  // shown when 0.5 s (>= 15 x 0.033 = 0.495) has been played
    // Being a child is not enough to be hidden; the spare part is not in delayobj and stays
    // active.
    EXPECT_TRUE(spare->activeSelf());

    // Fewer delays than parts: the extra part is left alone.
    show->delaytime = {0};
    // Switching the object off and on starts the sequence again: the first part is hidden once
    // more, while the second, now without a delay, keeps the active state it had.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
}

TEST(AdaptTest, SpriteAndEffectStretching) {
    VisualsFixture f;
    f.app.screen().SetSize(1080, 2340);
    SceneObject* bg = f.world.CreateObject("Background");
    bg->SetActive(false);
    auto* renderer = bg->AddComponent<SpriteRenderer>();
    renderer->SetDrawMode(SpriteDrawMode::Sliced);
    renderer->SetSize({10, 20});
    auto* adapt = bg->AddComponent<AdaptSprite>();
    bg->SetActive(true);
    // The size from before stretching is kept in defaltsize, while the renderer gets the adapted
    // one.
    EXPECT_TRUE(adapt->defaltsize == Vector2(10, 20));
    EXPECT_FLOAT_EQ(renderer->size().x, 10);
    // Only the height grows, by the screen's height to width ratio over that of 750 x 1334: 2.1667
    // / 1.7787 is about 1.218, and 20 times that is 24.4.
    EXPECT_NEAR(renderer->size().y, 20 * (2340.0f / 1080) / (1334.0f / 750), 1e-4);  // about 24.4

    RectTransform* rect = f.Rect("Slot", {400, 300}, {300, 120});
    SceneObject* effect = f.world.CreateObject("Flat");
    effect->SetActive(false);
    auto* fit = effect->AddComponent<EffectAdaptUI>();
    fit->_rect = Handle<RectTransform>(rect);
    fit->_3dToUISize = {0.01f, 0.01f};
    effect->SetActive(true);
    // The rect's height goes to z, not y: 300 x 0.01 = 3 for x, 120 x 0.01 = 1.2 for z, and y
    // stays 1.
    EXPECT_TRUE(SameVec(effect->transform()->localScale(), {3, 1, 1.2f}, 1e-5f));

    SceneObject* lost = f.world.CreateObject("Lost");
    // This object is active already, so the missing rect is reported during AddComponent, and the
    // scale is left alone.
    lost->AddComponent<EffectAdaptUI>();
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "Lost rect is null"));
    EXPECT_TRUE(SameVec(lost->transform()->localScale(), {1, 1, 1}));
}

TEST(AdaptTest, RealTimeParticlesAndEventHandlingSetUp) {
    VisualsFixture f;
    SceneObject* root = f.world.CreateObject("Fx");
    SceneObject* child = f.world.CreateObject("Child", root->transform());
    SceneObject* hidden = f.world.CreateObject("Hidden", child->transform());
    // The second particle system sits two levels down on an inactive object, so the search must
    // cover the whole subtree and inactive nodes as well.
    hidden->SetActive(false);
    auto* a = root->AddComponent<ParticleSystem>();
    auto* b = hidden->AddComponent<ParticleSystem>();
    root->AddComponent<ignoreTimeScale>();
    // Adding the component changes nothing yet; the switch to unscaled time comes with the next
    // frame, which leaves time to add particle systems after it.
    EXPECT_FALSE(a->useUnscaledTime);  // on its first frame
    f.Frame();
    EXPECT_TRUE(a->useUnscaledTime);
    EXPECT_TRUE(b->useUnscaledTime);
    (void)child;

    SceneObject* ui = f.world.CreateObjectWith<RectTransform>("UIRoot");
    ui->AddComponent<Canvas>();
    ui->AddComponent<UISetting>();
    f.Frame();
    // The test adds just a Canvas and UISetting, so the raycaster, the event system and the input
    // module come from UISetting's first frame.
    EXPECT_NE(ui->GetComponent<GraphicRaycaster>(), nullptr);
    EXPECT_NE(ui->GetComponent<EventSystem>(), nullptr);
    EXPECT_NE(ui->GetComponent<StandaloneInputModule>(), nullptr);
}

TEST(VisualsScriptTest, ComponentsAreAddedAndDrivenByName) {
    VisualsFixture f;
    SceneObject* o = f.world.CreateObjectWith<RectTransform>("Node", f.canvas->transform());
    o->AddComponent<Image>();
    ASSERT_TRUE(f.env->SetGlobal("node", o));
    // The name given to assert as its message tells which component could not be added. The
    // frametime checked at the end is the 0.033 s unit of EffectShow's delays.
    f.Run(R"(
        for _, name in ipairs({"ImageBanner", "UguiSequenceFrame", "ChangeSprite", "AlphaUITrans", "AlphaTrans",
                               "PlayUIAnimation", "GuideMaskController", "EffectAdaptUI", "TransTween",
                               "EffectShow", "AdaptSprite", "ignoreTimeScale", "UISetting"}) do
            assert(node:AddComponent(name) ~= nil, name)
        end
        local mask = node:GetComponent("GuideMaskController")
        assert(mask.max_Circle == 2500 and mask.max_Rect_Width == 1500 and mask.max_Rect_Height == 1500)
        mask.offset_Radius = 3
        assert(mask.offset_Radius == 3)
        local banner = node:GetComponent("ImageBanner")
        assert(banner.secondOfFrames == 30)
        banner:SetStatus(true)
        local fade = node:GetComponent("AlphaUITrans")
        fade:SetDelayTime(0.5, 2)
        assert(fade.delaytime == 0.5 and fade.usetime == 2)
        assert(native.EffectShow.frametime > 0.0329 and native.EffectShow.frametime < 0.0331)
    )");
    // SuperUIMesh is a graphic itself, so it gets a node of its own instead of sharing the one
    // that holds the Image.
    SceneObject* graphicNode = f.world.CreateObjectWith<RectTransform>("Graphics", f.canvas->transform());
    ASSERT_TRUE(f.env->SetGlobal("graphics", graphicNode));
    f.Run(R"(assert(graphics:AddComponent("SuperUIMesh") ~= nil))");
}

}  // namespace
}  // namespace tessary
