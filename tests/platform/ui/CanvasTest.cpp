/*
 * Checks how a canvas gets its rectangle, scale and position from the screen, a scaler, a camera
 * or a parent canvas, and how its children follow. The fixture supplies a world and a screen of
 * 800 x 600 pixels, with y growing upwards from the bottom-left corner. Most tests change a
 * setting, let a frame or the scaler apply it, and then compare rectangles and world corners
 * worked out by hand. Screen pixels divided by the scale factor give canvas units, and the root's
 * local scale turns the units back into pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixtures.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"

namespace tessary {
namespace {

using testing::SameRect;
using testing::SameVec;

// The leading colons are needed: inside this namespace a plain testing means the project's own
// helpers, while the test base class comes from the test library.
class CanvasTest : public ::testing::Test, public testing::UiFixture {};

TEST_F(CanvasTest, OverlayCanvasCoversTheScreen) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = canvas->rectTransform();
    EXPECT_TRUE(canvas->isRootCanvas());
    // A rectangle is x, y, width and height measured from the pivot, so a centred pivot puts its
    // origin at minus half the size. The position is the screen centre.
    EXPECT_TRUE(SameRect(rt->rect(), {-400, -300, 800, 600}));
    EXPECT_TRUE(SameVec(rt->position(), {400, 300, 0}));
    const auto corners = rt->GetWorldCorners();
    // Corners run from bottom left through top left and top right to bottom right, so 0 and 2 span
    // the rectangle.
    EXPECT_TRUE(SameVec(corners[0], {0, 0, 0}));
    EXPECT_TRUE(SameVec(corners[2], {800, 600, 0}));

    app.screen().SetSize(1024, 768);
    Frame();
    EXPECT_TRUE(SameRect(rt->rect(), {-512, -384, 1024, 768}));
}

// Anchored layouts through a scaled canvas: 800 x 600 screen, reference 400 x 300 -> scale 2.
TEST_F(CanvasTest, ScaleWithScreenSizeDrivesTheCanvasAndItsChildren) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({400, 300});
    Frame();
    // 800 / 400 and 600 / 300 both give 2, so the match setting makes no difference yet. The
    // rectangle is then 400 x 300 units, and the local scale of 2 makes it fill the screen.
    EXPECT_EQ(canvas->scaleFactor(), 2.0f);
    RectTransform* root = canvas->rectTransform();
    EXPECT_TRUE(SameRect(root->rect(), {-200, -150, 400, 300}));
    EXPECT_TRUE(SameVec(root->localScale(), {2, 2, 2}));

    // Top-left point anchor, top-left pivot, 10 units in: 20 px from the left and from the top.
    RectTransform* badge = NewRect("badge", root, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 20});
    // With scale 2, the left edge is 10 * 2 = 20 and the top is 600 - 20 = 580. The size of 50 x
    // 20 units covers 100 x 40 pixels, which puts the bottom-right corner at (120, 540).
    auto c = badge->GetWorldCorners();
    EXPECT_TRUE(SameVec(c[1], {20, 580, 0}));
    EXPECT_TRUE(SameVec(c[3], {120, 540, 0}));
    // Stretched along the bottom with a pivot on the right: 5 units inset each side.
    RectTransform* bar = NewRect("bar", root, {0, 0}, {1, 0}, {1, 0}, {-5, 5}, {-10, 30});
    // The size of -10 is added to the parent's width, giving 390 units. The right edge lies at 400
    // - 5 = 395 and the left one at 5, which are pixels 790 and 10. Vertically, units 5 to 35
    // become pixels 10 to 70.
    c = bar->GetWorldCorners();
    EXPECT_TRUE(SameVec(c[0], {10, 10, 0}));
    EXPECT_TRUE(SameVec(c[2], {790, 70, 0}));

    // A wider screen: match width (0) keeps 400 units across.
    app.screen().SetSize(1200, 600);
    Frame();
    // 1200 / 400 gives 3, and the height becomes 600 / 3 = 200 units. The bar was not touched, yet
    // its right edge follows to 395 * 3 = 1185 and its top to 35 * 3 = 105.
    EXPECT_EQ(canvas->scaleFactor(), 3.0f);
    EXPECT_TRUE(SameRect(root->rect(), {-200, -100, 400, 200}));
    c = bar->GetWorldCorners();
    EXPECT_TRUE(SameVec(c[0], {15, 15, 0}));
    EXPECT_TRUE(SameVec(c[2], {1185, 105, 0}));
}

TEST_F(CanvasTest, ScreenMatchModes) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1000, 500});  // the 800 x 600 screen: 0.8 wide, 1.2 high
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        double expected;
    };
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 0.8},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(0.96)},  // geometric mean
        {CanvasScaler::ScreenMatchMode::Expand, 0.0f, 0.8},
        {CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 1.2},
    };
    // Expand takes the smaller ratio and Shrink the larger one. The even match gives the square
    // root of 0.8 * 1.2, about 0.98, where a plain average would give 1.
    for (const Case& c : cases) {
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        // Calling the scaler directly applies the new settings without running a frame.
        scaler->Handle();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-6) << static_cast<int>(c.mode) << " " << c.match;
    }
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(1.5f);
    scaler->Handle();
    EXPECT_EQ(canvas->scaleFactor(), 1.5f);
    // Disabling the scaler puts the canvas back to a scale of 1 at once, with no further call.
    scaler->SetEnabled(false);
    EXPECT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(CanvasTest, CameraCanvasFacesItsCamera) {
    SceneObject* camObject = world.CreateObject("cam");
    auto* camera = camObject->AddComponent<Camera>();
    camObject->transform()->SetPosition({0, 0, -10});
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height, so the view is 6 units high. Spread over
    // 600 pixels, that gives the scale of 0.01 expected below.
    camera->SetOrthographicSize(3);
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(5);
    RectTransform* rt = canvas->rectTransform();
    EXPECT_TRUE(SameRect(rt->rect(), {-400, -300, 800, 600}));
    // The plane lies 5 units in front of the camera at z = -10, which is z = -5.
    EXPECT_TRUE(SameVec(rt->position(), {0, 0, -5}));
    EXPECT_NEAR(rt->localScale().x, 6.0f / 600.0f, 1e-7);
    // The canvas corners project onto the screen corners.
    const auto corners = rt->GetWorldCorners();
    // The third component is the distance from the camera, equal to the plane distance.
    EXPECT_TRUE(SameVec(camera->WorldToScreenPoint(corners[0]), {0, 0, 5}, 1e-3f));
    EXPECT_TRUE(SameVec(camera->WorldToScreenPoint(corners[2]), {800, 600, 5}, 1e-3f));

    camera->SetOrthographic(false);
    camera->SetFieldOfView(90);
    Frame();
    EXPECT_NEAR(rt->localScale().y, 10.0f / 600.0f, 1e-6);  // 2 * 5 * tan(45 degrees) = 10 high
    EXPECT_TRUE(SameVec(camera->WorldToScreenPoint(rt->GetWorldCorners()[2]), {800, 600, 5}, 1e-2f));
}

TEST_F(CanvasTest, NestedCanvasesAndGroups) {
    Canvas* root = MakeCanvas();
    root->SetSortingOrder(3);
    SceneObject* childObject = world.CreateObjectWith<RectTransform>("nested", root->transform());
    auto* nested = childObject->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root);
    // Without an override the nested canvas reports the order of its root. Its own value counts
    // once overriding is switched on.
    EXPECT_EQ(nested->sortingOrder(), 3);
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(7);
    EXPECT_EQ(nested->sortingOrder(), 7);
    root->SetScaleFactor(2);
    // The scale factor was set on the root, and the nested canvas reports the same value.
    EXPECT_EQ(nested->scaleFactor(), 2.0f);

    SceneObject* leaf = world.CreateObjectWith<RectTransform>("leaf", childObject->transform());
    auto* outer = root->sceneObject()->AddComponent<CanvasGroup>();
    auto* inner = childObject->AddComponent<CanvasGroup>();
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    // The alphas of the groups above the leaf multiply: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(CanvasGroup::GetEffectiveAlpha(leaf->transform()), 0.25f);
    outer->SetInteractable(false);
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(leaf->transform()));
    // From here the search upwards stops at the inner group. The outer group's block on
    // interaction and its alpha no longer count, which leaves 0.5.
    inner->SetIgnoreParentGroups(true);
    EXPECT_TRUE(CanvasGroup::GroupsAllowInteraction(leaf->transform()));
    EXPECT_EQ(CanvasGroup::GetEffectiveAlpha(leaf->transform()), 0.5f);
}

}  // namespace
}  // namespace tessary
