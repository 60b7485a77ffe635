// The announcement lamp frame by frame: queue order and limit, the wait before scrolling, the
// distance after which a text has left the strip, hiding, visibility and the degenerate speeds.
#include <gtest/gtest.h>

#include <string>

#include "ui/UiScreenFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/marquee/HorseRaceLamp.h"

namespace tessary::testing {
namespace {

using Status = HorseRaceLamp::DisplayStatus;

struct Lamp : UiScreenFixture {
    HorseRaceLamp* lamp = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* content = nullptr;
    Text* text = nullptr;

    Lamp() {
        RectTransform* root = NewRect("Lamp", canvas, {300, 40});
        group = root->sceneObject()->AddComponent<CanvasGroup>();
        RectTransform* mask = NewRect("Mask", root, {300, 40});
        content = NewRect("Content", mask, {120, 40});
        text = content->sceneObject()->AddComponent<Text>();
        lamp = root->sceneObject()->AddComponent<HorseRaceLamp>();
        lamp->_canvasGroup = Handle<CanvasGroup>(group);
        lamp->_maskRect = Handle<RectTransform>(mask);
        lamp->_contentRect = Handle<RectTransform>(content);
        EXPECT_TRUE(env->SetGlobal("lamp", lamp));
    }
    // Frames until the current text is replaced or the lamp hides; the seconds it took.
    double UntilNext() {
        const std::string current = text->text();
        const double start = now;
        FramesUntil([&] { return text->text() != current || lamp->status() == Status::NONE; }, 60.0);
        return now - start;
    }
};

TEST(HorseRaceLampTest, TextsScrollOneAfterAnotherThenTheLampHides) {
    Lamp f;
    EXPECT_EQ(f.lamp->status(), Status::NONE);  // hidden when created
    EXPECT_TRUE(f.lamp->HasFinish);
    f.Run("lamp.IsShow = true; lamp:StartMsg('first'); lamp:StartMsg('second'); lamp:StartMsg('third')");
    EXPECT_EQ(f.text->text(), "first");
    EXPECT_EQ(f.lamp->status(), Status::WAITING);
    EXPECT_FALSE(f.lamp->HasFinish);
    EXPECT_FLOAT_EQ(f.group->alpha(), 1.0f);
    EXPECT_EQ(f.lamp->queue().size(), 2u);
    f.FramesUntil([&] { return f.lamp->status() == Status::SHOWING; }, 1.0);
    EXPECT_NEAR(f.now, 0.1, 0.011);
    EXPECT_FLOAT_EQ(f.lamp->_maxDistance, 300.0f + 120.0f);
    const float x0 = f.content->anchoredPosition().x;
    f.Frame(0.1);
    EXPECT_NEAR(f.content->anchoredPosition().x, x0 - 5.0f, 1e-3);  // 50 units per second
    // 420 units at 50 per second: about 8.4 s on the strip after the 0.1 s wait.
    EXPECT_NEAR(f.UntilNext() + 0.1, 420.0 / 50.0, 0.03);
    EXPECT_EQ(f.text->text(), "second");
    EXPECT_NEAR(f.content->anchoredPosition().x, 0.0f, 1e-4);
    f.UntilNext();
    EXPECT_EQ(f.text->text(), "third");
    f.UntilNext();
    EXPECT_EQ(f.lamp->status(), Status::NONE);
    EXPECT_TRUE(f.lamp->HasFinish);
    EXPECT_EQ(f.text->text(), "");
    EXPECT_FLOAT_EQ(f.group->alpha(), 0.0f);
}

TEST(HorseRaceLampTest, QueueDropsTheOldestBeyondTheLimitAndIgnoresEmptyTexts) {
    Lamp f;
    f.lamp->StartMsg("showing");
    for (int i = 1; i <= 101; ++i) f.lamp->StartMsg("m" + std::to_string(i));
    ASSERT_EQ(f.lamp->queue().size(), 100u);
    EXPECT_EQ(f.lamp->queue().front(), "m2");  // m1 was pushed out
    EXPECT_EQ(f.lamp->queue().back(), "m101");
    f.lamp->StartMsg("");
    EXPECT_EQ(f.lamp->queue().size(), 100u);
    f.Run("lamp:StartImmediateMsg('urgent')");  // accepted and ignored
    EXPECT_EQ(f.lamp->queue().size(), 100u);
    f.Run("lamp:HideHorsrRaceLamp()");
    EXPECT_TRUE(f.lamp->queue().empty());
    EXPECT_EQ(f.lamp->status(), Status::NONE);
    // An empty text while idle shows what is queued (here: nothing, so the lamp stays hidden).
    f.lamp->StartMsg("");
    EXPECT_EQ(f.lamp->status(), Status::NONE);
    f.lamp->_msg.push_back("queued");
    f.lamp->StartMsg("");
    EXPECT_EQ(f.text->text(), "queued");
}

TEST(HorseRaceLampTest, HiddenLampRunsThroughItsQueueInvisibly) {
    Lamp f;
    f.lamp->StartMsg("a");
    f.lamp->StartMsg("b");
    EXPECT_FLOAT_EQ(f.group->alpha(), 0.0f);  // IsShow is false by default
    f.lamp->SetIsShow(true);
    EXPECT_FLOAT_EQ(f.group->alpha(), 1.0f);
    f.Run("lamp:SetCanvasGroup(0.5)");
    EXPECT_FLOAT_EQ(f.group->alpha(), 0.5f);
    f.Run("lamp.IsShow = false");
    EXPECT_FLOAT_EQ(f.group->alpha(), 0.0f);
    f.UntilNext();
    EXPECT_EQ(f.text->text(), "b");
    EXPECT_FLOAT_EQ(f.group->alpha(), 0.0f);
}

TEST(HorseRaceLampTest, SpeedThatIsNotPositiveEndsEachTextAtOnce) {
    Lamp f;
    f.lamp->_scrollSpeed = 0.0f;
    f.lamp->StartMsg("a");
    f.lamp->StartMsg("b");
    EXPECT_TRUE(f.FramesUntil([&] { return f.lamp->status() == Status::NONE; }, 1.0));
}

}  // namespace
}  // namespace tessary::testing
