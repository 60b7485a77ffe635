// [actors] Camera shakes, fog presets, lightning timing, the day/night switch, the grading ring and
// static batching.
#include <cmath>
#include <memory>
#include <vector>

#include "actors/Enviroment.h"
#include "actors/PixelProcess.h"
#include "actors/ProjectorShadow.h"
#include "actors/RandomThunder.h"
#include "actors/SceneTweaks.h"
#include "actors/ShakeComponent.h"
#include "actors/TweenChange.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenPhase.h"
#include "ActorFixture.h"

namespace tessary::actors_test {
namespace {

// Records the local height its object has while its camera renders (after ShakeComponent moved it).
class RenderProbe : public Behaviour {
    TESSARY_COMPONENT(RenderProbe, Behaviour)
public:
    // One entry is added per rendered frame, so the size counts the renders and back() is the
    // height in the latest one.
    std::vector<float> heights;

protected:
    void OnPreRender() override { heights.push_back(transform()->localPosition().y); }
};

// Shared base for the effect tests. Time scale and RenderSettings are static state that outlives a
// test's world, so the destructor resets both; otherwise a paused clock or a leftover fog colour
// would carry over into the next test.
class SceneEffectsTest : public ActorFixture {
protected:
    ~SceneEffectsTest() override {
        Time::SetTimeScale(1.0);
        RenderSettings::Reset();
    }
    // The curve is constantly 1 and the direction is 0.5 up, so the offset is a steady 0.5 instead
    // of a wobble. A camera resting at height 2 therefore renders at exactly 2.5 for as long as
    // the shake lasts.
    static ShakeData UpShake(float duration, bool unscaled) {
        ShakeData d;
        d.ac = AnimationCurve::Constant(0, 1, 1);
        d.dir = {0, 0.5f, 0};
        d.duration = duration;
        d.useUnscaledTime = unscaled;
        return d;
    }
    void Step() { world_.RunFrame(world_.time().fixedDeltaTime()); }
    // Builds a camera resting at height 2. The probe is added after the shake, because it has to
    // read the height once ShakeComponent has moved the object for rendering.
    ShakeComponent* MakeShakingCamera(RenderProbe*& probe) {
        SceneObject* cam = world_.CreateObject("ShakeCamera");
        cam->transform()->SetLocalPosition({0, 2, 0});
        cam->AddComponent<Camera>();
        auto* shake = cam->AddComponent<ShakeComponent>();
        probe = cam->AddComponent<RenderProbe>();
        return shake;
    }
};

TEST_F(SceneEffectsTest, AnUnscaledShakeRunsOnRealTimeDuringAPause) {
    RenderProbe* probe = nullptr;
    ShakeComponent* shake = MakeShakingCamera(probe);
    Time::SetTimeScale(0.0);
    shake->StartShake(UpShake(0.5f, true));
    Frames(10);  // 0.2 s real time
    // Rendering goes on at time scale 0: ten frames, ten recorded heights.
    ASSERT_EQ(probe->heights.size(), 10u);
    EXPECT_FLOAT_EQ(probe->heights.back(), 2.5f) << "shaken while rendering";
    EXPECT_FLOAT_EQ(shake->transform()->localPosition().y, 2.0f) << "at rest outside rendering";
    EXPECT_TRUE(shake->isShaking());
    // 26 frames in all make 0.52 s, just past the 0.5 s duration.
    Frames(16);
    EXPECT_FALSE(shake->isShaking()) << "ends after its duration of real time";

    shake->StartShake(UpShake(0.5f, false));  // on game time: frozen by the pause
    // This is 1 s of real time, twice the duration, but game time gains nothing at scale 0, so the
    // shake must still be running.
    Frames(50);
    EXPECT_TRUE(shake->isShaking());
}

TEST_F(SceneEffectsTest, ANewShakeStartsFromTheRestPosition) {
    RenderProbe* probe = nullptr;
    ShakeComponent* shake = MakeShakingCamera(probe);
    shake->StartShake(UpShake(1.0f, false));
    Frames(1);
    // 2.5 is the rest height 2 plus the full 0.5 offset.
    shake->transform()->SetLocalPosition({0, 2.5f, 0});  // as if caught mid-shake
    shake->StartShake(UpShake(1.0f, false));
    // The second start must put the object back at 2 and keep 2 in rec. If it took the current 2.5
    // as the rest position, each interrupted shake would leave the camera 0.5 higher.
    EXPECT_FLOAT_EQ(shake->transform()->localPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(shake->rec.y, 2.0f);
}

TEST_F(SceneEffectsTest, FogPresetsSwitchAndABadIndexChangesNothing) {
    RenderSettings::SetFog(true);
    auto* env = world_.CreateObject("Env")->AddComponent<Enviroment>();
    auto day = std::make_shared<RenderData>();
    day->fogColor = Color(1, 1, 1, 1);
    day->fogDensity = 0.01f;
    auto dusk = std::make_shared<RenderData>();
    dusk->fogColor = Color(1, 0, 0, 1);
    dusk->fogMode = FogMode::Exponential;
    dusk->fogDensity = 0.2f;
    // The null in the middle is deliberate: index 1 lies within the list but holds no preset,
    // which the bad-index part below relies on.
    env->renderDataList = {day, nullptr, dusk};
    Frames(1);
    EXPECT_EQ(Enviroment::GetInstance(), env);
    // No trigger has been set yet, so the first preset applies by itself at the start.
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.01f);
    env->SetTrigger(2);
    Frames(5);  // 0.1 of 0.5 s: on the way
    // The mode cannot be blended, so it already has its new value while the colour is still
    // between the two presets. Green is the channel to watch: it runs from 1 (day) to 0 (dusk).
    EXPECT_EQ(RenderSettings::fogMode(), FogMode::Exponential);
    EXPECT_GT(RenderSettings::fogColor().g, 0.0f);
    EXPECT_LT(RenderSettings::fogColor().g, 1.0f);
    // 30 frames since the trigger make 0.6 s, past the 0.5 s blend.
    Frames(25);
    EXPECT_NEAR(RenderSettings::fogColor().g, 0.0f, 1e-5f);
    const Color before = env->fogColor;
    // The three kinds of bad index: one past the end, a null entry and a negative number. Each
    // must leave the dusk values as they are.
    env->SetTrigger(3);
    env->SetTrigger(1);
    env->SetTrigger(-1);
    EXPECT_EQ(env->fogColor, before);
    EXPECT_FLOAT_EQ(env->fogDensity, 0.2f);
}

TEST_F(SceneEffectsTest, ContinuousDecidesWhetherAFlashIsFollowedBySecondOne) {
    auto* thunder = world_.CreateObject("Sky")->AddComponent<RandomThunder>();
    // 100 makes a follow-up certain, so the results alternate: a long gap of 1 to 4, then 0.1 for
    // the second flash. RandomTime keeps state between calls, so the two calls in the loop have to
    // stay in this order.
    thunder->Continuous = 100;
    for (int i = 0; i < 5; ++i) {
        const float first = thunder->RandomTime();
        EXPECT_GE(first, 1.0f);
        EXPECT_LE(first, 4.0f);
        EXPECT_FLOAT_EQ(thunder->RandomTime(), 0.1f);
    }
    // With 0 the short 0.1 gap must not occur, so each of the 20 draws stays at or above 1.
    thunder->Continuous = 0;
    for (int i = 0; i < 20; ++i) EXPECT_GE(thunder->RandomTime(), 1.0f);
}

TEST_F(SceneEffectsTest, LightningFlashesTheFogAndFadesBack) {
    auto* thunder = world_.CreateObject("Sky")->AddComponent<RandomThunder>();
    thunder->NormalFogColor = Color(0, 0, 0, 1);
    thunder->ChangeFogColor = Color(1, 1, 1, 1);
    // Equal bounds take the randomness out: the gap between flashes is exactly 0.5 s.
    thunder->MinTime = thunder->MaxTime = 0.5f;
    thunder->Continuous = 0;
    // 0.2 s is longer than the 1/7 s fade, so the fog is at its normal colour before the search
    // for the next flash begins.
    Frames(10);
    EXPECT_FLOAT_EQ(RenderSettings::fogColor().r, 0.0f) << "faded to normal after 1/7 s";
    // Stays -1 if no flash is seen within 30 frames, which then fails the lower bound below.
    int flashAt = -1;
    for (int i = 0; i < 30 && flashAt < 0; ++i) {
        Frames(1);
        // Comparing with exactly 1 finds the frame of the flash itself, since one frame of fading
        // already lowers the value.
        if (RenderSettings::fogColor().r == 1.0f) flashAt = i;
    }
    // Ten frames have passed before i starts, so i = 14 is the 25th frame, or 0.5 s. The bound of
    // 15 leaves room for one frame of rounding.
    EXPECT_GE(flashAt, 14) << "about 0.5 s after the first frame";
    EXPECT_LE(flashAt, 15);
    Frames(2);
    // The fade runs at 7 per second: two frames are 0.04 s, so 1 - 0.28 = 0.72 is left.
    EXPECT_NEAR(RenderSettings::fogColor().r, 1.0f - 0.04f * 7.0f, 1e-4f);
    // Eight frames after the flash make 0.16 s, more than 1/7 s (about 0.143 s), so the fade has
    // ended at the normal colour and not below it.
    Frames(6);
    EXPECT_FLOAT_EQ(RenderSettings::fogColor().r, 0.0f);
}

class DayNightTest : public SceneEffectsTest {
protected:
    // A runner with one material changer (a float 0 -> 10 over 1 s, a colour, an int) and one
    // skeleton changer.
    void Build(bool isLerp, float duration = 1.0f) {
        SceneObject* root = world_.CreateObject("Switch");
        SceneObject* lamp = world_.CreateObject("Lamp");
        // The runner is never handed its changers; parenting the lamp and the tree under the same
        // root is what links them to it.
        lamp->transform()->SetParent(root->transform(), false);
        renderer = lamp->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<Material>("Standard"));
        values = lamp->AddComponent<TweenChangeMaterialValue>();
        ChangeValueItem f;
        f.fieldName = "_Glow";
        f.valueType = ChangeValueItem::ValueType::Float;
        f.fStartValue = 0;
        f.fEndValue = 10;
        f.duration = duration;
        // The copy carries the duration over, so both items run in step and one moment can be
        // checked on both.
        ChangeValueItem i = f;
        i.fieldName = "_Level";
        i.valueType = ChangeValueItem::ValueType::Int;
        i.iStartValue = 0;
        i.iEndValue = 3;
        values->items = {f, i};
        SceneObject* tree = world_.CreateObject("Tree");
        tree->transform()->SetParent(root->transform(), false);
        skeleton = tree->AddComponent<SkeletonAnimation>();
        // The opening clips last 0.5 s and the looping ones 2 s, so half a second after a switch
        // the second clip of a list is due.
        skeleton->animations = {{"open", 0.5f}, {"day", 2.0f}, {"close", 0.5f}, {"night", 2.0f}};
        auto* leaves = tree->AddComponent<TweenChangeSkeletonValue>();
        leaves->m_OnAnimationList = {"open", "day"};
        leaves->m_OffAnimationList = {"close", "night"};
        // Added last, when the changers and their lists are already in place below the root.
        runner = root->AddComponent<TweenChangeRunner>();
        runner->isLerp = isLerp;
    }
    // Reads the renderer's property block because the changer writes there, not into the shared
    // material.
    float Glow() {
        MaterialPropertyBlock b;
        renderer->GetPropertyBlock(b);
        return b.GetFloat("_Glow");
    }
    int Level() {
        MaterialPropertyBlock b;
        renderer->GetPropertyBlock(b);
        return b.GetInt("_Level");
    }
    MeshRenderer* renderer = nullptr;
    TweenChangeMaterialValue* values = nullptr;
    SkeletonAnimation* skeleton = nullptr;
    TweenChangeRunner* runner = nullptr;
};

TEST_F(DayNightTest, WithoutLerpASwitchShowsItsFinalValuesInTheNextFrame) {
    Build(false);
    // Night is the end of each item's range (10 and 3), day its start (0).
    runner->SetNightTime();
    Frames(1);
    EXPECT_FLOAT_EQ(Glow(), 10.0f);
    EXPECT_EQ(Level(), 3);
    // Without lerp the opening clip "close" is skipped and the last clip of the list plays at
    // once, looping.
    EXPECT_EQ(skeleton->GetCurrent(0).animation, "night");
    EXPECT_TRUE(skeleton->GetCurrent(0).loop);
    // True stands for day, so the glow returns to 0 and the skeleton goes to the last clip of the
    // on list.
    runner->ChangeStatus(true);
    Frames(1);
    EXPECT_FLOAT_EQ(Glow(), 0.0f);
    EXPECT_EQ(skeleton->GetCurrent(0).animation, "day");
}

TEST_F(DayNightTest, WithLerpTheValuesRunOverTheDurationAndTheListsPlayInTurn) {
    Build(true);
    runner->SetNightTime();
    // The first frame after a switch still shows the start value: the run begins there with no
    // time elapsed. The later frame counts therefore include one extra frame.
    Frames(1);
    EXPECT_FLOAT_EQ(Glow(), 0.0f);
    EXPECT_EQ(skeleton->GetCurrent(0).animation, "close");
    Frames(25);  // 0.5 s
    // 0.5 of 1 s gives 10 * 0.5 = 5 for the float and 3 * 0.5 = 1.5 for the int, which is rounded
    // down to 1.
    EXPECT_NEAR(Glow(), 5.0f, 0.01f);
    EXPECT_EQ(Level(), 1) << "the floor of 1.5";
    EXPECT_EQ(skeleton->GetCurrent(0).animation, "night");
    // 1.3 s have now elapsed, beyond the 1 s duration, so the value must hold at 10 and not run
    // on.
    Frames(40);
    EXPECT_FLOAT_EQ(Glow(), 10.0f);
    runner->SetDayTime();
    // One starting frame plus 25 frames of 0.02 s: halfway back from 10 to 0.
    Frames(26);
    EXPECT_NEAR(Glow(), 5.0f, 0.01f);
}

TEST_F(DayNightTest, AnItemWithoutDurationJumpsToTheEndOfItsDirection) {
    // With a zero duration, elapsed time divided by duration would be 0 / 0, so the fraction has
    // to come from the direction alone: 1 towards night, 0 towards day.
    Build(true, 0.0f);
    runner->SetNightTime();
    Frames(1);
    EXPECT_FLOAT_EQ(Glow(), 10.0f);
    runner->SetDayTime();
    Frames(1);
    EXPECT_FLOAT_EQ(Glow(), 0.0f) << "not the end value, and never NaN";
    // Asks Fraction directly, with no time elapsed, for the direction that ends at the start
    // value.
    EXPECT_FLOAT_EQ(TweenChangeMaterialValue::Fraction(values->items[0], 0.0f, false), 0.0f);
}

TEST_F(SceneEffectsTest, TheRingStopsWhereItPassedItsLimit) {
    SceneObject* ground = world_.CreateObject("Ground");
    SceneObject* tile = world_.CreateObject("Tile");
    tile->transform()->SetParent(ground->transform(), false);
    auto* renderer = tile->AddComponent<MeshRenderer>();
    auto* ring = ground->AddComponent<PixelProcess>();
    ring->maxDistance = 5;
    ring->SetTarget(ground);
    // The target moves after SetTarget, so the expected _position proves that its position is read
    // later than that call.
    ground->transform()->SetPosition({1, 2, 3});
    ring->StartChange();
    Frames(26);  // 10 units a second
    EXPECT_EQ(ring->status, PixelProcess::PixelStatus::None);
    const float stopped = ring->distance;
    // At 0.2 units a frame the ring passes 5 by less than one step, about 5.2. It keeps that
    // overshoot and is not clamped to maxDistance, hence a range here.
    EXPECT_GT(stopped, 5.0f);
    EXPECT_LT(stopped, 5.3f);
    Frames(10);
    EXPECT_FLOAT_EQ(ring->distance, stopped);
    MaterialPropertyBlock b;
    renderer->GetPropertyBlock(b);
    // The block is read from the child tile, so the values reach renderers below the target.
    EXPECT_FLOAT_EQ(b.GetFloat("_distance"), stopped);
    EXPECT_EQ(b.GetVector("_position"), Vector4(1, 2, 3, 0));
    ring->SetStatus(PixelProcess::PixelStatus::Back);
    Frames(60);
    // Exactly 0, unlike the way out: the return is cut off at zero, with no overshoot below it.
    EXPECT_EQ(ring->distance, 0.0f);
    EXPECT_EQ(ring->status, PixelProcess::PixelStatus::None);
}

TEST_F(SceneEffectsTest, StaticBatchingSkipsAnimatedSubtreesAndLoneMeshes) {
    auto meshNode = [&](const std::string& name, Transform* parent) {
        SceneObject* o = world_.CreateObject(name);
        o->transform()->SetParent(parent, false);
        o->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>());
        o->AddComponent<MeshRenderer>();
        return o;
    };
    // Two meshes hang under Lone, but Flag belongs to an animated subtree. That leaves only Rock,
    // and a single mesh has nothing to be combined with.
    SceneObject* lone = world_.CreateObject("Lone");
    meshNode("Rock", lone->transform());
    SceneObject* animated = world_.CreateObject("Animated");
    animated->AddComponent<Animator>();
    meshNode("Flag", animated->transform());
    animated->transform()->SetParent(lone->transform(), false);
    // The count is read straight after AddComponent, with no frame between, so the whole hierarchy
    // must be built before the component is added.
    EXPECT_EQ(lone->AddComponent<StaticBatch>()->combinedCount(), 0);

    SceneObject* town = world_.CreateObject("Town");
    SceneObject* a = meshNode("A", town->transform());
    SceneObject* b = meshNode("B", town->transform());
    SceneObject* dancer = world_.CreateObject("Dancer");
    dancer->AddComponent<Animator>();
    SceneObject* c = meshNode("C", dancer->transform());
    dancer->transform()->SetParent(town->transform(), false);
    // A and B are combined; C is left out because merging it would stop it from following the
    // Animator above it.
    EXPECT_EQ(town->AddComponent<StaticBatch>()->combinedCount(), 2);
    EXPECT_TRUE(a->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
    EXPECT_TRUE(b->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
    EXPECT_FALSE(c->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
}

TEST_F(SceneEffectsTest, RotateSpinsAHundredDegreesASecondAboutWorldUp) {
    SceneObject* top = world_.CreateObject("Top");
    // The tilt tells the axes apart: turning about world up leaves x at 10, while turning about
    // the object's own tilted axis would change it. 25 frames are 0.5 s, hence 50 degrees.
    top->transform()->SetEulerAngles({10, 0, 0});
    top->AddComponent<Rotate>();
    Frames(25);
    const Vector3 e = top->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 50.0f, 1e-3f);
}

}  // namespace
}  // namespace tessary::actors_test

namespace tessary::actors_test {
namespace {

TEST_F(SceneEffectsTest, ATintTweensThroughTheBlockAndASetKillsIt) {
    // Timed tints run as tweens, which need this hookup to the test world in order to advance.
    AttachTweens(world_);
    auto* renderer = world_.CreateObject("Statue")->AddComponent<MeshRenderer>();
    auto* tint = renderer->sceneObject()->AddComponent<ChangeMaterialBlock>();
    tint->render = renderer;
    // Without a duration the colour is set at once, which gives the tween below a known black to
    // start from.
    tint->ChangeMaterialParams(Color(0, 0, 0, 1));
    tint->ChangeMaterialParams(Color(1, 1, 1, 1), 1.0f);
    Frames(25);
    MaterialPropertyBlock b;
    renderer->GetPropertyBlock(b);
    EXPECT_GT(b.GetColor("_Color").r, 0.1f) << "on the way (the tween's own easing)";
    EXPECT_LT(b.GetColor("_Color").r, 0.9f);
    tint->ChangeMaterialParams(Color(0, 0, 1, 1));
    // Another 0.5 s, enough for the white tween to finish if it were still alive. It would then
    // have overwritten the blue.
    Frames(25);
    renderer->GetPropertyBlock(b);
    EXPECT_EQ(b.GetColor("_Color"), Color(0, 0, 1, 1)) << "the tween was killed";
    renderer->sceneObject()->GetComponent<ChangeMaterialBlock>()->ChangeMaterialParams(Color(1, 0, 0, 1), 1.0f);
    // Destroys the object while a 1 s tween is still writing to its renderer. The frames that
    // follow have no expectation; the test is that they run without touching the dead object.
    world_.Destroy(renderer->sceneObject());
    Frames(5);  // the running tween outlives nothing
}

TEST_F(SceneEffectsTest, APhysicsStepShakeWaitsItsDelayAndRestoresThePositionWhenDisabled) {
    SceneObject* bell = world_.CreateObject("Bell");
    bell->transform()->SetPosition({0, 1, 0});
    auto* shake = bell->AddComponent<y_shake>();
    shake->startTime = 0.1f;
    shake->curve = AnimationCurve::Constant(0, 10, 1);
    shake->directionStrength = {0, 0.5f, 0};
    // Four steps stay within the 0.1 s delay and eight go beyond it, so the two loops straddle its
    // end.
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_FLOAT_EQ(bell->transform()->position().y, 1.0f) << "still in the delay";
    for (int i = 0; i < 4; ++i) Step();
    // Rest height 1 plus curve 1 times strength 0.5.
    EXPECT_FLOAT_EQ(bell->transform()->position().y, 1.5f);
    // Disabling has to write the rest position back itself, since no further step will do it; the
    // check follows without a step.
    shake->SetEnabled(false);
    EXPECT_FLOAT_EQ(bell->transform()->position().y, 1.0f);
}

TEST_F(SceneEffectsTest, AProjectorShadowRendersIntoItsTextureAndCastsIt) {
    SceneObject* caster = world_.CreateObject("Shadow");
    auto* camera = caster->AddComponent<Camera>();
    camera->SetOrthographicSize(3);
    auto* projector = caster->AddComponent<Projector>();
    // Kept inactive while Size and RTAntiAliasing are set, because the texture is made from them
    // on activation. On an active object the component would start with its defaults.
    caster->SetActive(false);
    auto* shadow = caster->AddComponent<ProjectorShadow>();
    shadow->Size = {256, 128};
    shadow->RTAntiAliasing = ProjectorShadow::AntiAliasing::Samples4;
    caster->SetActive(true);
    ASSERT_NE(shadow->shadowTexture(), nullptr);
    EXPECT_EQ(camera->targetTexture(), shadow->shadowTexture());
    EXPECT_EQ(shadow->shadowTexture()->name(), "ShadowRT");
    EXPECT_EQ(shadow->shadowTexture()->width(), 256);
    EXPECT_EQ(shadow->shadowTexture()->antiAliasing(), 4);
    EXPECT_TRUE(projector->orthographic);
    // The projector takes its size from the camera (3) and its aspect from the texture (256 / 128
    // = 2), so the cast shadow covers the same area that was rendered.
    EXPECT_FLOAT_EQ(projector->orthographicSize, 3.0f);
    EXPECT_FLOAT_EQ(projector->aspectRatio, 2.0f);
    EXPECT_EQ(projector->material(), shadow->material());
    EXPECT_FLOAT_EQ(shadow->material()->GetFloat("_Intensity"), 0.5f);
}

}  // namespace
}  // namespace tessary::actors_test
