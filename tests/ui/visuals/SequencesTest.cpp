// [visuals] Picture sequences and colour blends on the manual clock: when pictures change, how a
// slow frame is handled, when the end is reported, and the inputs that do nothing.
#include <gtest/gtest.h>

#include "VisualsFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/visuals/ColorBlend.h"
#include "ui/visuals/SpriteSequences.h"

namespace tessary {
namespace {

using testing::VisualsFixture;

TEST(ImageBannerTest, PlaysOnceAtItsRateThenReportsTheEnd) {
    VisualsFixture f;
    Image* image = f.ImageAt("Banner", {400, 300}, {50, 50});
    auto* banner = image->sceneObject()->AddComponent<ImageBanner>();
    banner->sprites = f.Pictures(10);
    ASSERT_TRUE(f.env->SetGlobal("banner", banner));
    f.Run("ends = 0; banner:SetFinishEvent(function() ends = ends + 1 end); banner:SetStatus(true)");
    const double dt = 0.02;  // 10 pictures at 30 per second: 1/3 s
    int frames = 0;
    std::string last;
    while (f.env->DoString("return ends").values[0].To<int>().value_or(0) == 0 && frames < 100) {
        last = VisualsFixture::Shown(image);
        f.Frame(dt);
        ++frames;
    }
    EXPECT_EQ(last, "P9");  // the last picture was shown before the end
    EXPECT_GE(banner->_time, 1.0f / 3.0f);
    EXPECT_EQ(frames, 18);  // 17 frames of 0.02 s reach 0.34: the 18th frame ends
    EXPECT_FALSE(banner->_isStart);
    EXPECT_TRUE(image->rectTransform()->sizeDelta() == Vector2(19, 20));  // P9 at its native size

    // Started again after the end: the end comes again on the next frame (the time is not reset).
    f.Run("banner:SetStatus(true)");
    f.Frame(dt);
    f.Run("assert(ends == 2)");
    f.Run("banner:OnFinish(); assert(ends == 3 and not banner._isStart)");
}

TEST(ImageBannerTest, AZeroRateNeverSteps) {
    VisualsFixture f;
    Image* image = f.ImageAt("Banner", {400, 300}, {50, 50});
    auto* banner = image->sceneObject()->AddComponent<ImageBanner>();
    banner->sprites = f.Pictures(3);
    banner->secondOfFrames = 0;
    f.Frame();
    banner->SetStatus(true);
    f.Frame(0.1, 10);
    EXPECT_TRUE(banner->_isStart);
    EXPECT_EQ(VisualsFixture::Shown(image), "P0");
}

TEST(SequenceFrameTest, ASlowFrameAdvancesOnePicture) {
    VisualsFixture f;
    Image* image = f.ImageAt("Seq", {400, 300}, {50, 50});
    SceneObject* o = image->sceneObject();
    o->SetActive(false);
    auto* seq = o->AddComponent<UguiSequenceFrame>();
    seq->_allSprites = f.Pictures(4);
    o->SetActive(true);  // enabled: index 0, wait 1/30 s from now
    f.Frame(0.2);
    EXPECT_EQ(seq->_currentIndex, 1);
    EXPECT_EQ(VisualsFixture::Shown(image), "P1");
    f.Frame(0.01);  // the wait restarted at the slow frame's time
    EXPECT_EQ(seq->_currentIndex, 1);
    f.Frame(0.03);
    EXPECT_EQ(seq->_currentIndex, 2);
    f.Frame(0.04, 2);
    EXPECT_EQ(seq->_currentIndex, 0);  // wraps
    seq->SetFirstFrame();
    EXPECT_TRUE(image->rectTransform()->sizeDelta() == Vector2(10, 20));

    // An empty list and a zero rate do nothing.
    seq->_allSprites.clear();
    f.Frame(0.5);
    seq->SetFirstFrame();
    EXPECT_EQ(seq->_currentIndex, 0);
    seq->_allSprites = f.Pictures(2);
    seq->_frameCount = 0;
    o->SetActive(false);
    o->SetActive(true);
    f.Frame(1.0, 3);
    EXPECT_EQ(seq->_currentIndex, 0);
}

TEST(ChangeSpriteTest, CyclesAtItsRate) {
    VisualsFixture f;
    Image* image = f.ImageAt("Change", {400, 300}, {50, 50});
    auto* change = image->sceneObject()->AddComponent<ChangeSprite>();
    change->sprites = f.Pictures(3);
    change->frame = 4;
    std::string seen;
    std::string previous;
    for (int i = 0; i < 22; ++i) {  // 1.1 s in frames of 0.05 s
        f.Frame(0.05);
        const std::string now = VisualsFixture::Shown(image);
        if (now != previous) seen += now + "@" + std::to_string(i) + " ";
        previous = now;
    }
    EXPECT_EQ(seen, "P0@0 P1@5 P2@10 P0@15 P1@20 ");

    // Random first picture stays in range; no pictures shows nothing.
    Image* other = f.ImageAt("Random", {100, 100}, {50, 50});
    auto* random = other->sceneObject()->AddComponent<ChangeSprite>();
    random->sprites = f.Pictures(3);
    random->isRandomFirst = true;
    f.Frame();
    EXPECT_GE(random->framIndex, 0);
    EXPECT_LT(random->framIndex, 3);
    Image* empty = f.ImageAt("Empty", {200, 100}, {50, 50});
    empty->sceneObject()->AddComponent<ChangeSprite>();
    f.Frame(0.5, 4);
    EXPECT_EQ(VisualsFixture::Shown(empty), "");
}

TEST(AlphaTransTest, KeepsTheBaseForTheDelayThenBlendsAtItsRate) {
    VisualsFixture f;
    Image* image = f.ImageAt("Fade", {400, 300}, {50, 50});
    SceneObject* o = image->sceneObject();
    o->SetActive(false);
    auto* fade = o->AddComponent<AlphaUITrans>();
    fade->state.baseColor = Color(1, 1, 1, 0);
    fade->state.targetColor = Color(1, 1, 1, 1);
    fade->SetDelayTime(1.0f, 2.0f);
    o->SetActive(true);
    EXPECT_EQ(image->color().a, 0.0f);
    f.Frame(0.1, 10);  // 1 s of delay
    EXPECT_EQ(image->color().a, 0.0f);
    int frames = 0;  // then 1 / usetime = 0.5 s of blend, rising
    float previous = 0.0f;
    while (image->color().a < 1.0f && frames < 20) {
        f.Frame(0.1);
        ++frames;
        EXPECT_GE(image->color().a, previous);
        previous = image->color().a;
    }
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_TRUE(fade->state.startanimation);
    f.Frame();
    EXPECT_FALSE(fade->state.startanimation);

    // The scene-sprite twin: SetDelayTime sets only the delay.
    SceneObject* s = f.world.CreateObject("Sprite");
    s->SetActive(false);
    auto* renderer = s->AddComponent<SpriteRenderer>();
    auto* trans = s->AddComponent<AlphaTrans>();
    trans->state.baseColor = Color(0, 0, 0, 1);
    trans->state.targetColor = Color(1, 0, 0, 1);
    trans->state.usetime = 4.0f;
    trans->SetDelayTime(0.0f);
    EXPECT_EQ(trans->state.usetime, 4.0f);
    s->SetActive(true);
    f.Frame(0.1, 4);
    EXPECT_TRUE(renderer->color() == Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace tessary
