/*
 * Runs UI tweens on a manual clock and checks their values halfway, at the end and after their
 * target is destroyed. The fixture attaches its own manager to the world, so Frame drives the
 * tweens, and makes that manager current while a test runs.
 */
#include <gtest/gtest.h>

#include "UiFixtures.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/TweenPhase.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITweens.h"

namespace tessary {
namespace {

using testing::SameVec;

class UITweensTest : public ::testing::Test, public testing::UiFixture {
protected:
    UITweensTest() { AttachTweens(world, manager); }
    TweenManager manager;
    ScopedTweenManager managerScope{manager};
};

TEST_F(UITweensTest, AnchoredPositionAndFillTweensDieWithTheirComponent) {
    RectTransform* rt = NewRect("r");
    auto* image = rt->sceneObject()->AddComponent<Image>();
    image->SetType(Image::ImageType::Filled);
    TweenAnchorPos(rt, {100, 50}, 1.0f).SetEase(Ease::Linear);
    TweenFillAmount(image, 0.0f, 1.0f).SetEase(Ease::Linear);
    // Two frames of 0.25 s are half of the one-second tweens: linear easing gives (50, 25), and
    // the fill falls from 1 to 0.5.
    Frame(0.25, 2);  // (frames stay under the maximum delta time)
    EXPECT_TRUE(SameVec(rt->anchoredPosition(), {50, 25}, 1e-4f));
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-6);
    Frame(0.25, 2);
    EXPECT_TRUE(SameVec(rt->anchoredPosition(), {100, 50}));
    EXPECT_EQ(image->fillAmount(), 0.0f);

    Tweener t = TweenAnchorPosY(rt, 0.0f, 1.0f);
    Destroy(rt->sceneObject());
    Frame(0.1);  // destroyed at the end of the first frame
    Frame(0.1);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace tessary
