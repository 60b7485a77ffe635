// [visuals] The guide mask (hole values, tweens of a second call, clicks through the hole only, its
// errors), clip actions, and the meshes and particles drawn as UI graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "VisualsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/LayoutSnapshot.h"
#include "ui/visuals/GuideMaskController.h"
#include "ui/visuals/PlayUIAnimation.h"
#include "ui/visuals/UIDrawnMeshes.h"

namespace tessary {
namespace {

using testing::VisualsFixture;

// Covers graphics whose look is driven by other objects: a guide mask that tweens a hole onto a
// target, clip actions that call into Lua, and meshes or particles copied into canvas vertices.
// MaskScene builds an 800 x 600 mask node centred at (400, 300) and gives the controller a
// separate material for each hole shape, so a test can tell the shape by which material the image
// holds. The node is activated only after the materials are set, because the controller reports
// missing ones when it starts. SetMask writes the start values at once, and frames then move them.
struct MaskScene : VisualsFixture {
    GuideMaskController* mask = nullptr;
    Image* maskImage = nullptr;
    std::shared_ptr<Material> circle = std::make_shared<Material>(Shader::Find("UI/Default"));
    std::shared_ptr<Material> rect = std::make_shared<Material>(Shader::Find("UI/Default"));

    MaskScene() {
        RectTransform* r = Rect("Mask", {400, 300}, {800, 600});
        r->sceneObject()->SetActive(false);
        maskImage = r->sceneObject()->AddComponent<Image>();
        mask = r->sceneObject()->AddComponent<GuideMaskController>();
        mask->mat_Circle = circle;
        mask->mat_Rect = rect;
        r->sceneObject()->SetActive(true);
    }
};

TEST(GuideMaskTest, HoleValuesTweenOntoTheTarget) {
    MaskScene f;
    RectTransform* target = f.Rect("Target", {300, 200}, {200, 100});
    // The target was created after the mask, so it is moved to the front of the sibling list to be
    // drawn below it.
    target->SetAsFirstSibling();
    ASSERT_TRUE(f.env->SetGlobal("mask", f.mask));
    ASSERT_TRUE(f.env->SetGlobal("target", target));
    // The second argument picks the shape, 1 for the circle and 0 for the rectangle. The third is
    // the tween time in seconds, and the last two widen the hole.
    f.Run("mask:SetMask(target, 1, 0.5, 0, 0)");
    EXPECT_EQ(f.maskImage->material(), f.circle);
    const Vector4 c = f.circle->GetVector("_Center");
    // The target's centre less the screen centre: 300 - 400 and 200 - 300 both give -100.
    EXPECT_NEAR(c.x, -100, 1e-3);  // canvas-local: the screen centre is the origin
    EXPECT_NEAR(c.y, -100, 1e-3);
    // The hole starts at max_Circle, 2500 by default, and closes in on the target from there.
    EXPECT_FLOAT_EQ(f.circle->GetFloat("_Slider"), 2500);
    f.Frame(0.1);
    // Only the bounds are checked midway, so the test does not depend on the easing curve.
    const float midway = f.circle->GetFloat("_Slider");
    EXPECT_LT(midway, 2500);
    EXPECT_GT(midway, 112);
    f.Frame(0.1, 5);
    // Six frames make 0.6 s, past the 0.5 s tween. The final radius is half the target's diagonal,
    // so the circle reaches its corners: half sizes 100 and 50 give 111.8.
    EXPECT_NEAR(f.circle->GetFloat("_Slider"), std::sqrt(100.0f * 100 + 50 * 50), 1e-3);  // about 111.8

    // Rectangular, with offsets; the circle's tween is gone.
    f.mask->offset_Width = 4;
    f.Run("mask:SetMask(target, 0, 0.5, 6, 2)");
    EXPECT_EQ(f.maskImage->material(), f.rect);
    EXPECT_FLOAT_EQ(f.rect->GetFloat("_SliderX"), 1500);
    EXPECT_FLOAT_EQ(f.rect->GetFloat("_SliderY"), 1500);
    f.Frame(0.1, 6);
    // The sliders are half sizes: half of 200 plus the offset_Width field's 4 plus the argument's
    // 6 gives 110, and half of 100 plus 2 gives 52.
    EXPECT_NEAR(f.rect->GetFloat("_SliderX"), 100 + 4 + 6, 1e-3);
    EXPECT_NEAR(f.rect->GetFloat("_SliderY"), 50 + 2, 1e-3);

    f.Run("mask:ClearMask()");
    EXPECT_EQ(f.maskImage->material(), Graphic::defaultGraphicMaterial());
}

TEST(GuideMaskTest, ASecondMaskStopsTheFirstOnesTweens) {
    MaskScene f;
    RectTransform* a = f.Rect("A", {300, 200}, {200, 100});
    RectTransform* b = f.Rect("B", {500, 400}, {40, 40});
    f.mask->SetMask(a, 0, 1.0f, 0, 0);
    f.Frame(0.1);
    f.mask->SetMask(b, 0, 1.0f, 0, 0);
    // These 1.2 s outlast both tweens. Had A's still been running, it would have ended last or
    // fought over the same two values.
    f.Frame(0.1, 12);
    EXPECT_NEAR(f.rect->GetFloat("_SliderX"), 20, 1e-3);  // not pulled back to A's 100
    EXPECT_NEAR(f.rect->GetFloat("_SliderY"), 20, 1e-3);
    // Cleared while tweening: the values stay where they were.
    f.mask->SetMask(a, 1, 1.0f, 0, 0);
    f.Frame(0.1);
    f.mask->ClearMask();
    // Read after the clear, then compared 1.2 s later: a tween left alive would have reached its
    // target by then.
    const float left = f.circle->GetFloat("_Slider");
    f.Frame(0.1, 12);
    EXPECT_EQ(f.circle->GetFloat("_Slider"), left);
}

TEST(GuideMaskTest, ClicksPassOnlyThroughTheHole) {
    MaskScene f;  // the buttons are moved below the mask in draw order
    Image* guided = f.ImageAt("Guided", {300, 200}, {100, 60});
    Image* other = f.ImageAt("Other", {600, 450}, {100, 60});
    guided->transform()->SetAsFirstSibling();
    other->transform()->SetAsFirstSibling();
    int guidedClicks = 0, otherClicks = 0;
    guided->sceneObject()->AddComponent<Button>()->onClick.AddListener([&] { ++guidedClicks; });
    other->sceneObject()->AddComponent<Button>()->onClick.AddListener([&] { ++otherClicks; });
    f.Frame(1.0);
    f.mask->SetMask(guided->rectTransform(), 0, 0.2f, 0, 0);
    // The 0.4 s let the 0.2 s tween end, so the clicks meet the final hole and not the wide one it
    // starts with.
    f.Frame(0.1, 4);
    f.Click(300, 200);
    f.Frame(0.2);
    // The other button lies below the mask but outside the hole, so the mask takes this click.
    f.Click(600, 450);
    f.Frame(0.2);
    f.Click(340, 220);  // inside the 100 x 60 hole
    EXPECT_EQ(guidedClicks, 2);
    EXPECT_EQ(otherClicks, 0);
    f.mask->ClearMask();  // no hole: the mask blocks nothing but itself...
    // Clearing only removes the hole. The image still covers the screen as a raycast target, so it
    // must be switched off before the other button can be reached.
    f.maskImage->SetRaycastTarget(false);  // ...and a hidden mask lets everything through
    f.Frame(0.2);
    f.Click(600, 450);
    EXPECT_EQ(otherClicks, 1);
}

TEST(GuideMaskTest, MissingImageOrMaterialsAreReported) {
    VisualsFixture f;
    SceneObject* bare = f.world.CreateObjectWith<RectTransform>("Bare", f.canvas->transform());
    auto* noImage = bare->AddComponent<GuideMaskController>();
    // The object is active, so the missing image is reported as soon as the component is added.
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "mask初始化失败"));
    RectTransform* target = f.Rect("T", {100, 100}, {10, 10});
    noImage->SetMask(target, 1, 0.1f, 0, 0);  // does nothing
    SceneObject* withImage = f.world.CreateObjectWith<RectTransform>("NoMaterials", f.canvas->transform());
    withImage->AddComponent<Image>();
    auto* noMaterials = withImage->AddComponent<GuideMaskController>();
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "材质未赋值"));
    noMaterials->SetMask(target, 1, 0.1f, 0, 0);
    // Without materials SetMask leaves the image as it was, still with the default graphic
    // material.
    EXPECT_EQ(withImage->GetComponent<Image>()->material(), Graphic::defaultGraphicMaterial());
}

TEST(PlayUIAnimationTest, AnAttachedActionRunsOnTheFirstPassOnly) {
    VisualsFixture f;
    SceneObject* o = f.world.CreateObject("Anim");
    o->SetActive(false);
    auto* animator = o->AddComponent<Animator>();
    AnimationClip clip;
    clip.name = "Open";
    clip.length = 1.0f;
    // The clip loops so that its event point is passed three times in the 3 s below; a single run
    // then proves that the action removes itself.
    clip.loop = true;
    animator->clips = {clip};
    animator->states = {{"Open", "Open", 1.0f}};
    animator->defaultState = "Open";
    auto* play = o->AddComponent<PlayUIAnimation>();
    o->SetActive(true);
    ASSERT_TRUE(f.env->SetGlobal("play", play));
    // No clip is called "Missing", so that call must attach nothing: clipCount stays at 1, and the
    // 100 would spoil the final count if it ever ran.
    f.Run(R"(
        runs = 0
        play:AddEvent("Missing", function() runs = runs + 100 end, 0.5)
        play:AddEvent("Open", function() runs = runs + 1 end, 0.5)
        assert(play.clipCount == 1)
    )");
    // The static unid holds the next id to hand out, so the action just attached has the one
    // before it. It is read before the frames run, for the log check below.
    const int id = PlayUIAnimation::unid - 1;
    EXPECT_EQ(animator->GetClipEvents("Open").size(), 1u);
    f.Frame(0.1, 30);  // three passes of the clip
    f.Run("assert(runs == 1, runs); assert(play.clipCount == 0)");
    EXPECT_TRUE(animator->GetClipEvents("Open").empty());
    EXPECT_TRUE(f.log->Contains(LogLevel::Info, "FireLuaEvent: " + std::to_string(id)));
    f.world.DestroyImmediate(o);
}

TEST(UIDrawnMeshTest, TheMeshFilterMeshBecomesTheGraphicsVertices) {
    VisualsFixture f;
    RectTransform* r = f.Rect("Mesh", {400, 300}, {100, 100});
    SceneObject* o = r->sceneObject();
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetTriangles({0, 1, 2, 2, 3, 0});
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = o->AddComponent<MeshRenderer>();
    auto material = std::make_shared<Material>(Shader::Find("UI/Default"));
    renderer->SetSharedMaterial(material);
    // The filter and the renderer must be there first: on being added, the graphic switches the
    // renderer off and takes over its material, so the mesh is not drawn twice.
    auto* graphic = o->AddComponent<SuperUIMesh>();
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(graphic->raycastTarget());
    EXPECT_EQ(graphic->material(), material);
    f.Frame();
    const VertexHelper& vh = graphic->mesh();
    ASSERT_EQ(vh.vertices().size(), 4u);
    EXPECT_TRUE(vh.vertices()[2].position == Vector3(10, 10, 0));
    EXPECT_TRUE(vh.vertices()[3].uv0 == Vector2(1, 0));
    // The mesh was given no colours, and its vertices arrive with all four channels at 0.
    EXPECT_TRUE(vh.vertices()[1].color == Color(0, 0, 0, 0));
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    // The mesh changes: the next frame draws it.
    mesh->SetTriangles({0, 1, 2});
    // The triangles were cut down first, because the old list's index 3 would point past the three
    // new vertices.
    mesh->SetVertices({{0, 0, 0}, {0, 5, 0}, {5, 5, 0}});
    f.Frame();
    EXPECT_EQ(graphic->mesh().vertices().size(), 3u);
    EXPECT_EQ(graphic->mesh().indices().size(), 3u);
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

TEST(UIDrawnParticleTest, LiveParticlesBecomeQuadsInTheNodesSpace) {
    VisualsFixture f;
    RectTransform* r = f.Rect("Particles", {400, 300}, {100, 100});
    SceneObject* o = r->sceneObject();
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    // With no play on awake and an emission rate of 0, the particles can come only from Emit,
    // which makes the vertex counts exact.
    ps->playOnAwake = false;
    ps->startSpeed = 0.0f;
    ps->startSize = 2.0f;
    // No speed and no radius keep the particles at the emitter's origin, where their size of 2
    // reaches 1 to each side.
    ps->shapeRadius = 0.0f;
    ps->startColor = Color(1, 0, 0, 1);
    ps->emissionRate = 0.0f;
    ps->startLifetime = 10.0f;
    auto* graphic = o->AddComponent<SuperUIParticle>();
    o->SetActive(true);
    f.Frame();
    EXPECT_TRUE(graphic->mesh().vertices().empty());
    ps->Emit(3);
    f.Frame();
    const VertexHelper& vh = graphic->mesh();
    // Three particles give three quads of four vertices and six indices: 12 and 18.
    ASSERT_EQ(vh.vertices().size(), 12u);
    EXPECT_EQ(vh.indices().size(), 18u);
    for (const UIVertex& v : vh.vertices()) {
        // Emitted at the node: around its origin in its own space, whatever its screen place.
        EXPECT_LE(std::abs(v.position.x), 1.0f + 1e-3f);
        EXPECT_LE(std::abs(v.position.y), 1.0f + 1e-3f);
        EXPECT_TRUE(v.color == Color(1, 0, 0, 1));
    }
    EXPECT_EQ(graphic->mainTexture(), Texture2D::whiteTexture());

    // The layout snapshot shows the drawn particles.
    const nlohmann::json snapshot = LayoutSnapshot(f.world);
    const nlohmann::json* found = nullptr;
    for (const nlohmann::json& node : snapshot["canvases"][0]["children"]) {
        // The pointer refers into the snapshot, which therefore has to outlive its use below.
        if (node["name"] == "Particles") found = &node;
    }
    ASSERT_NE(found, nullptr) << snapshot.dump(2);
    bool listed = false;
    for (const nlohmann::json& c : (*found)["components"]) {
        if (c["type"] != "SuperUIParticle") continue;
        listed = true;
        EXPECT_EQ(c["mesh"]["vertices"], 12);
        EXPECT_EQ(c["mesh"]["triangles"], 6);
        // All three quads lie on top of each other, so the bounds are as wide as one particle. The
        // 18 indices make the 6 triangles.
        EXPECT_EQ(c["mesh"]["bounds"]["width"], 2);
    }
    // Without this check a snapshot that lacks the component would pass, since the loop would
    // compare nothing.
    EXPECT_TRUE(listed) << found->dump(2);
}

}  // namespace
}  // namespace tessary
