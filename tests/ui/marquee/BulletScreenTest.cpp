// Bullet-screen comments: the lane rule's ahead times, lanes built at set-up, comments flying from
// edge to edge and never overlapping in a lane (several speeds, a busy screen, a width change), the
// box and colour choices, clearing, and a template without a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/UiScreenFixture.h"
#include "platform/random/Random.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/marquee/BulletScreenDisplayer.h"
#include "ui/marquee/BulletScreenTextElement.h"
#include "ui/marquee/BulletScreenUtility.h"

namespace tessary::testing {
namespace {

// Tests flying comments, from the arithmetic that spaces them to whole screens running for many
// frames. The rule tests compare ahead times with values worked out by hand, without a scene. The
// other tests use the Screen fixture, which builds a template and a displayer, and then add
// comments, advance time and inspect the children of each lane. Comments can wait for a free lane,
// so tests run frames until the expected number is flying instead of assuming an immediate launch.
TEST(BulletLaneRuleTest, AheadTimes) {
    // A comment travels the screen plus its own width in its duration, so wider ones are faster:
    // (1000 + 100) / 10 = 110 per second for width 100, and 120 for width 200.
    const auto info = [](float width, float screen, float duration, ScrollDirection dir = ScrollDirection::RightToLeft) {
        return MakeChannelInfo(width, 0.0f, screen, duration, dir);
    };
    struct Case {
        const char* name;
        BulletTextChannelInfo last, next;
        float expected;
    };
    // If the next comment is faster, it may not catch up before the far edge: the last needs 1120
    // / 110 = 10.18 s to clear it with the gap, the next arrives after 1000 / 120 = 8.33 s, so it
    // waits 1.85 s. If the next is slower, only the start matters, and the last must have moved
    // its width plus the gap: 220 / 120 = 1.83 s.
    const Case cases[] = {
        // (1000 + 100 + 20) / 110 - 1000 / 120 and (20 + 200) / 120.
        {"narrow then wide", info(100, 1000, 10), info(200, 1000, 10), 1120.0f / 110.0f - 1000.0f / 120.0f},
        {"wide then narrow", info(200, 1000, 10), info(100, 1000, 10), 220.0f / 120.0f},
        {"equal widths", info(150, 1000, 10), info(150, 1000, 10), 170.0f / 115.0f},
        // The other way round: the last one must have left, plus the gap.
        {"opposite directions", info(100, 1000, 10), info(100, 1000, 10, ScrollDirection::LeftToRight),
         10.0f + 20.0f / 110.0f},
        {"zero duration", info(100, 1000, 0), info(100, 1000, 0), 0.0f},
        // The area grew after the last launch: the new comment starts further out, so it may go sooner.
        {"wider area", info(100, 1000, 10), info(100, 1400, 10), (20.0f + 100.0f - 200.0f + (15.0f - 11.0f) * (1400.0f / 15.0f)) / 110.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BulletAheadTime(c.last, c.next, 20.0f), c.expected, 1e-3) << c.name;
    }
    BulletTextChannelInfo later = info(200, 1000, 10);
    // The first case's ahead time is 1.848 s and the last comment was sent at 0, so these two send
    // times lie just either side of the limit.
    later.SendTime = 1.84f;
    EXPECT_FALSE(BulletLaneFree(info(100, 1000, 10), later, 20.0f));
    later.SendTime = 1.86f;
    EXPECT_TRUE(BulletLaneFree(info(100, 1000, 10), later, 20.0f));
}

TEST(BulletLaneRuleTest, WeightedChoice) {
    Random random(7);
    std::map<int, int> hits;
    // Index 2 holds 3 of 4 weight units, hence 0.75. The fixed seed makes the draws repeatable,
    // and over 4000 of them the standard deviation is about 0.007, well within the tolerance.
    for (int i = 0; i < 4000; ++i) ++hits[BulletScreenUtility::RandomIndexByWeight({1, 0, 3}, random)];
    EXPECT_EQ(hits[1], 0);
    EXPECT_NEAR(hits[2] / 4000.0, 0.75, 0.03);
    EXPECT_EQ(BulletScreenUtility::RandomIndexByWeight({0, 0, 0}, random), 2);  // all zero: the last
    EXPECT_EQ(BulletScreenUtility::RandomIndexByWeight({}, random), -1);
}

// A canvas with one comment template and one displayer, 800 wide. Tests choose the lane count, the
// creation type and the flight time; scripts reach the displayer through the global "screen".
struct Screen : UiScreenFixture {
    RectTransform* area = nullptr;
    BulletScreenDisplayer* displayer = nullptr;
    SceneObject* prefab = nullptr;

    explicit Screen(int rows = 2, CreateType type = CreateType::Sequence, float duration = 10.0f) {
        // A template: a root rectangle with a text child and a box child.
        prefab = NewRect("Comment", canvas, {10, 30})->sceneObject();
        NewRect("Label", prefab->transform(), {10, 30})->sceneObject()->AddComponent<Text>();
        NewRect("Box", prefab->transform(), {10, 30})->sceneObject()->AddComponent<Image>();
        prefab->SetActive(false);
        area = NewRect("Bullets", canvas, {800, 200});
        area->sceneObject()->SetActive(false);  // settings first, then set-up on activation
        displayer = area->sceneObject()->AddComponent<BulletScreenDisplayer>();
        displayer->textPrefab = prefab->GetHandle();
        displayer->textBoxNodeName = "Box";
        displayer->rowCount = rows;
        displayer->rowHeight = 40;
        displayer->rowSpacing = 10;
        displayer->createType = type;
        displayer->displayerInfo.scrollDuration = duration;
        area->sceneObject()->SetActive(true);
        EXPECT_TRUE(env->SetGlobal("screen", displayer));
        Frame();
    }
    // Returns the live comments of a lane, or none if the lane does not exist. Objects marked for
    // destruction can still be children of the row, so they are left out; otherwise finished
    // comments would count as flying.
    std::vector<BulletScreenTextElement*> Comments(int lane) const {
        std::vector<BulletScreenTextElement*> out;
        RectTransform* row = displayer->Row(lane);
        for (int i = 0; row && i < row->childCount(); ++i) {
            if (auto* e = row->GetChild(i)->sceneObject()->GetComponent<BulletScreenTextElement>()) {
                if (!e->sceneObject()->IsPendingDestroy()) out.push_back(e);
            }
        }
        return out;
    }
    static float Width(BulletScreenTextElement* e) { return e->textWidth; }
    // The closest two comments of a lane come, edge to edge (large when fewer than two).
    float ClosestGap(int lane) const {
        // Positions are centres, so each comment spans half its width to either side. Once sorted
        // by left edge, only neighbours are compared: spans 0 to 50 and 70 to 100 give 20, and an
        // overlap gives a negative number.
        std::vector<std::pair<float, float>> spans;
        for (BulletScreenTextElement* e : Comments(lane)) {
            const float x = e->transform()->localPosition().x;
            spans.emplace_back(x - Width(e) / 2, x + Width(e) / 2);
        }
        std::sort(spans.begin(), spans.end());
        float gap = 1e9f;
        for (std::size_t i = 1; i < spans.size(); ++i) gap = std::min(gap, spans[i].first - spans[i - 1].second);
        return gap;
    }
};

TEST(BulletScreenTest, SetUpBuildsTheLanesUnderAGridLayout) {
    Screen f(3);
    Transform* grid = f.area->Find("GridLayout");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 3);
    EXPECT_EQ(grid->GetChild(2)->sceneObject()->name(), "row_2");
    EXPECT_FLOAT_EQ(f.displayer->bulletScreenWidth, 800.0f);
    EXPECT_EQ(f.displayer->battleChannelInfoArr.size(), 3u);
    // The comments must not catch pointer input meant for what lies beneath them.
    EXPECT_FALSE(f.displayer->canvasGroup->blocksRaycasts());
    f.Run("screen:HideBullet(0.25)");
    EXPECT_FLOAT_EQ(f.displayer->canvasGroup->alpha(), 0.25f);
}

TEST(BulletScreenTest, CommentCrossesFromEdgeToEdgeAndIsDestroyedAfterItsFlight) {
    Screen f(1);
    // The second argument picks the box and the third the direction: 0 flies right to left, 1 left
    // to right.
    f.Run("screen:AddBullet('hello there', 0, 0)");
    f.Frame();
    std::vector<BulletScreenTextElement*> lane = f.Comments(0);
    ASSERT_EQ(lane.size(), 1u);
    BulletScreenTextElement* e = lane[0];
    const float w = e->textWidth;
    EXPECT_GT(w, 0.0f);
    EXPECT_EQ(e->textContent->text(), "hello there");
    // The area spans -400 to 400 around its centre. Adding half the comment's width places it just
    // outside the edge, so it neither pops in nor vanishes while still visible.
    EXPECT_NEAR(e->startPos.x, 400.0f + w / 2, 1e-3);
    EXPECT_NEAR(e->endPos.x, -400.0f - w / 2, 1e-3);
    // The object is destroyed at the end of its flight, so a handle is kept that can be asked
    // whether it is null; the raw pointer e must not be used after that.
    const Handle<SceneObject> comment = e->sceneObject()->GetHandle();
    // The condition is never true, so the full five seconds run, half of the ten-second flight.
    // The tolerance below is the distance covered in 0.06 s, slightly more than one frame of 0.05
    // s.
    f.FramesUntil([] { return false; }, 5.0, 0.05);
    EXPECT_NEAR(comment->transform()->localPosition().x, 0.0f, (800.0f + w) / 10.0f * 0.06f);  // halfway, linear
    f.FramesUntil([&] { return comment.IsNull(); }, 6.0, 0.05);
    EXPECT_TRUE(comment.IsNull());
    EXPECT_NEAR(f.now, 10.1, 0.2);

    // LeftToRight starts at the left edge.
    f.Run("screen:AddBullet('back', 0, 1)");
    f.Frame();
    // The new comment may have to wait for its lane, so up to a second is allowed for the launch.
    f.FramesUntil([&] { return !f.Comments(0).empty(); }, 1.0);
    ASSERT_FALSE(f.Comments(0).empty());
    EXPECT_LT(f.Comments(0)[0]->startPos.x, -400.0f);
    EXPECT_GT(f.Comments(0)[0]->endPos.x, 400.0f);
}

TEST(BulletScreenTest, CommentsNeverOverlapInALaneAtSeveralSpeedsAndAfterAWidthChange) {
    const char* words[] = {"hi", "a much longer comment here", "gg", "well played everyone", "lol"};
    for (const float duration : {3.0f, 6.0f, 10.0f}) {
        for (const CreateType type : {CreateType::Sequence, CreateType::RuleRandom, CreateType::Random}) {
            Screen f(2, type, duration);
            float closest = 1e9f;
            for (int frame = 0; frame < 900; ++frame) {
                // A comment every 0.14 s is more than two lanes can take, so a backlog builds up
                // and launches happen as early as the rule permits. Every third one flies the
                // other way, which brings in the opposite-direction rule too.
                if (frame % 7 == 0) {
                    f.displayer->AddBullet(words[frame % 5], -1, frame % 21 == 0 ? 1 : 0);
                }
                // The width changes while comments are in flight, so new ones must be spaced
                // against others launched under the old width.
                if (frame == 300) f.area->SetSizeDelta(Vector2(500, 200));   // narrower
                if (frame == 600) f.area->SetSizeDelta(Vector2(1100, 200));  // wider
                f.Frame(0.02);
                // The minimum is taken over all frames, since two comments may come too close only
                // briefly in mid-flight.
                for (int lane = 0; lane < 2; ++lane) closest = std::min(closest, f.ClosestGap(lane));
            }
            EXPECT_GE(closest, 20.0f - 1.0f) << duration << " " << static_cast<int>(type);
        }
    }
}

TEST(BulletScreenTest, BoxColourClearAndMissingText) {
    Screen f(2);
    // There is a single box, so index 0 shows it even though its sprite is null, while -1 and 5
    // are out of range and must hide the box node.
    f.displayer->textBoxSprites = {nullptr};
    f.displayer->colorElementDic = {{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 0.0f}};
    f.displayer->AddBullet("boxed", 0, 0);
    f.displayer->AddBullet("plain", -1, 0);
    f.displayer->AddBullet("beyond", 5, 0);
    f.Frame();
    // Waits until all three are in the air together; the flight lasts ten seconds, which leaves
    // time for the later launches.
    f.FramesUntil([&] { return f.Comments(0).size() + f.Comments(1).size() == 3; }, 20.0);
    std::map<std::string, BulletScreenTextElement*> byText;
    for (int lane = 0; lane < 2; ++lane) {
        for (BulletScreenTextElement* e : f.Comments(lane)) byText[e->textContent->text()] = e;
    }
    // This has to stop the test when a comment is missing, because operator[] would insert a null
    // pointer for an absent text and the next lines would dereference it.
    ASSERT_EQ(byText.size(), 3u);
    EXPECT_TRUE(byText["boxed"]->transform()->Find("Box")->sceneObject()->activeSelf());
    EXPECT_FALSE(byText["plain"]->transform()->Find("Box")->sceneObject()->activeSelf());
    EXPECT_FALSE(byText["beyond"]->transform()->Find("Box")->sceneObject()->activeSelf());
    EXPECT_EQ(byText["plain"]->textContent->color(), Color(0, 0, 1, 1));  // all weights 0: the last colour

    f.Run("screen:ClearBullet()");
    f.Frame();
    EXPECT_TRUE(f.Comments(0).empty());
    EXPECT_TRUE(f.Comments(1).empty());

    // A template without a text still flies, empty.
    SceneObject* bare = f.NewRect("Bare", f.canvas, {50, 20})->sceneObject();
    bare->SetActive(false);
    f.displayer->textPrefab = bare->GetHandle();
    f.displayer->AddBullet("lost", 0, 0);
    // The message is expected before any frame runs, so the text is set within AddBullet and not
    // at launch.
    EXPECT_TRUE(f.log->Contains("BulletScreenTextElement.SetText(), not found Text!"));
    // Both lanes are counted, as the displayer chooses the lane.
    f.FramesUntil([&] { return f.Comments(0).size() + f.Comments(1).size() == 1; }, 20.0);
    EXPECT_EQ(f.Comments(0).size() + f.Comments(1).size(), 1u);
}

TEST(BulletScreenTest, ZeroDurationCommentsFinishAtOnceAndNeverBlockALane) {
    Screen f(1, CreateType::Sequence, 0.0f);
    for (int i = 0; i < 5; ++i) f.displayer->AddBullet("quick", 0, 0);
    // With a duration of 0 the ahead time is 0 too, so five comments pass through one lane within
    // 0.2 s and neither a flying nor a waiting one is left.
    f.FramesUntil([] { return false; }, 0.2);
    EXPECT_TRUE(f.Comments(0).empty());
    EXPECT_EQ(f.displayer->PendingCount(), 0);
}

TEST(BulletScreenTest, UtilityFromScripts) {
    Screen f(1);
    // The table maps each result to its weight. A weight of 0 is never drawn next to a positive
    // one, but a lone entry of weight 0 is still returned, and an empty table gives nil.
    f.Run(R"(
        local seen = {}
        for i = 1, 200 do seen[native.BulletScreenUtility.RandomObjectByWeight({red = 0, blue = 1})] = true end
        assert(seen.blue and not seen.red)
        assert(native.BulletScreenUtility.RandomObjectByWeight({}) == nil)
        only = native.BulletScreenUtility.RandomObjectByWeight({only = 0})
    )");
    EXPECT_EQ(f.env->GetGlobal<std::string>("only").value_or(""), "only");
    // A number instead of a table must come back as a script error. DoString is used here because
    // it returns the result for checking.
    const LuaResult bad = f.env->DoString("native.BulletScreenUtility.RandomObjectByWeight(5)");
    EXPECT_FALSE(bad.ok);
    SceneObject* parent = f.NewRect("P", f.canvas, {1, 1})->sceneObject();
    f.NewRect("C1", parent->transform(), {1, 1});
    f.NewRect("C2", parent->transform(), {1, 1});
    ASSERT_TRUE(f.env->SetGlobal("parent", parent));
    f.Run("native.BulletScreenUtility.DestroyAllChildren(parent)");
    // The child count is read after a frame, so that destruction left to the end of the frame has
    // taken place.
    f.Frame();
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

}  // namespace
}  // namespace tessary::testing
