// [ui/text] HrefText on a canvas: link boxes from the generated vertices, underlines, taps inside and
// outside links across wrapped lines (also through the event system), and the text rules.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../../platform/ui/UiFixtures.h"
#include "platform/events/EventSystem.h"
#include "platform/events/StandaloneInputModule.h"
#include "platform/log/LogSinks.h"
#include "platform/script/LuaEnv.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GraphicRaycaster.h"
#include "ui/text/HrefText.h"
#include "ui/text/TextTypes.h"

namespace tessary {
namespace {

using Click = std::tuple<std::string, std::string, std::string>;

// The default text font (TestFont 14): glyphs 7 wide, blanks 3.5, glyph boxes from 1.4 below the
// baseline to 11.2 above it, baseline 14 below the line top, lines 16.8 apart.
class HrefTextTest : public ::testing::Test, public testing::UiFixture {
protected:
    HrefTextTest() {
        RegisterUiTextTypes();
        canvas->sceneObject()->AddComponent<GraphicRaycaster>();
    }

    // A text centred on the canvas (screen (400, 300) is its local origin), top-left aligned.
    HrefText* Make(Vector2 size, const std::string& value) {
        RectTransform* rt = NewRect("chat", canvas->transform());
        rt->SetSizeDelta(size);
        auto* t = rt->sceneObject()->AddComponent<HrefText>();
        t->onHrefClick.AddListener([this](const std::string& id, const std::string& name, const std::string& url) {
            clicks.emplace_back(id, name, url);
        });
        t->SetText(value);
        Update();
        return t;
    }

    ScopedLogCapture log;
    Canvas* canvas = MakeCanvas();
    std::vector<Click> clicks;
};

TEST_F(HrefTextTest, LinkBoxAndUnderlineFromTheGlyphs) {
    HrefText* t = Make({200, 100}, "x <href=1#a##b/> y");
    EXPECT_EQ(t->m_OutputText, "x <color=#0000FF>b</color> y");
    EXPECT_TRUE(t->isHaveHref);
    ASSERT_EQ(t->m_HrefInfos.size(), 1u);
    const HrefInfo& link = t->m_HrefInfos[0];
    ASSERT_EQ(link.boxes.size(), 1u);
    // b sits after "x " at -100 + 7 + 3.5; the line's baseline is 50 - 14 = 36.
    EXPECT_TRUE(testing::SameRect(link.boxes[0], Rect(-89.5f, 34.6f, 7.0f, 12.6f), 1e-4f));
    EXPECT_FLOAT_EQ(t->CharWidth, 7.0f);
    EXPECT_FLOAT_EQ(t->CharHeight, 16.8f);

    // Three glyph quads, then one underline segment: 7 wide box, one segment of u = 7 - 1.5 x 1.2,
    // drawn 1.2 u wide, its top 1 above the box bottom, 4 high, in the link's colour.
    const auto& v = t->mesh().vertices();
    ASSERT_EQ(v.size(), 16u);
    const float u = 7.0f - 1.5f * 1.2f;
    EXPECT_TRUE(testing::SameVec(v[12].position, {-89.5f, 35.6f, 0}, 1e-4f));
    EXPECT_TRUE(testing::SameVec(v[13].position, {-89.5f + 1.2f * u, 35.6f, 0}, 1e-4f));
    EXPECT_TRUE(testing::SameVec(v[14].position, {-89.5f + 1.2f * u, 31.6f, 0}, 1e-4f));
    EXPECT_TRUE(testing::SameVec(v[15].position, {-89.5f, 31.6f, 0}, 1e-4f));
    for (int i = 12; i < 16; ++i) EXPECT_EQ(v[i].color, Color(0, 0, 1, 1));
    // Its uv comes from the generated "_" (TestFont cell of 0x5F: column 15, row 5).
    EXPECT_NEAR(v[15].uv0.x, 15.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(v[15].uv0.y, 5.0f / 16.0f, 1e-6f);

    // A long box gets overlapping segments: 49 wide -> 5 segments of 10 (the last 9 - 1.95).
    t->SetText("<href=1#a##abcdefg/>");
    Update();
    ASSERT_EQ(t->m_HrefInfos[0].boxes.size(), 1u);
    EXPECT_EQ(t->mesh().vertices().size(), (7u + 5u) * 4u);
}

TEST_F(HrefTextTest, WrappedLinkHasTwoBoxesAndEachTapReportsOnce) {
    // 50 wide: "aaaa " fits, "bbbb" moves to the second line.
    HrefText* t = Make({50, 100}, "<href=9#player##aaaa bbbb/>");
    ASSERT_EQ(t->m_HrefInfos.size(), 1u);
    const auto& boxes = t->m_HrefInfos[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(testing::SameRect(boxes[0], Rect(-25.0f, 34.6f, 28.0f, 12.6f), 1e-4f));
    EXPECT_TRUE(testing::SameRect(boxes[1], Rect(-25.0f, 17.8f, 28.0f, 12.6f), 1e-4f));
    EXPECT_EQ(t->mesh().vertices().size(), (8u + 3u + 3u) * 4u);  // glyphs, then 3 segments per line

    EXPECT_TRUE(t->ClickAt({-10, 40}));
    EXPECT_TRUE(t->ClickAt({0, 20}));
    EXPECT_FALSE(t->ClickAt({10, 40}));   // right of the first line's box
    EXPECT_FALSE(t->ClickAt({-10, 32}));  // between the lines
    EXPECT_EQ(clicks, (std::vector<Click>{{"9", "player", "aaaa bbbb"}, {"9", "player", "aaaa bbbb"}}));
}

TEST_F(HrefTextTest, TapsThroughTheEventSystem) {
    SceneObject* es = world.CreateObject("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    HrefText* t = Make({50, 100}, "see <href=9#player##aaaa bbbb/>");
    Frame(1.0);
    ASSERT_EQ(t->m_HrefInfos[0].boxes.size(), 2u);
    InputInjector& input = world.inputInjector();
    const auto tap = [&](Vector2 local) {
        input.TouchBegin(0, local + Vector2(400, 300));
        Frame(0.05);
        input.TouchEnd(0);
        Frame(0.05);
    };
    // "see " is the first line, "aaaa " the second, "bbbb" the third.
    const Rect second = t->m_HrefInfos[0].boxes[1];
    EXPECT_TRUE(testing::SameRect(second, Rect(-25.0f, 1.0f, 28.0f, 12.6f), 1e-4f));
    tap(second.center());
    tap({20, 45});  // on "see": inside the text, outside the link
    EXPECT_EQ(clicks, (std::vector<Click>{{"9", "player", "aaaa bbbb"}}));
}

TEST_F(HrefTextTest, EarlierLinkWinsAndTextWithoutLinksIgnoresTaps) {
    HrefText* t = Make({200, 100}, "<href=1#a##x/><href=2#b##y/>");
    ASSERT_EQ(t->m_HrefInfos.size(), 2u);
    t->m_HrefInfos[1].boxes = {Rect(-200, -200, 400, 400)};  // covers the first link's box too
    EXPECT_TRUE(t->ClickAt(t->m_HrefInfos[0].boxes[0].center()));
    EXPECT_TRUE(t->ClickAt({90, -40}));
    EXPECT_EQ(clicks, (std::vector<Click>{{"1", "a", "x"}, {"2", "b", "y"}}));

    t->SetText("no links here");
    Update();
    EXPECT_FALSE(t->isHaveHref);
    EXPECT_EQ(t->m_OutputText, "no links here");
    EXPECT_FALSE(t->ClickAt({-95, 40}));
}

TEST_F(HrefTextTest, SameOrEmptyTextChangesNothing) {
    HrefText* t = Make({200, 100}, "<href=1#a##x/>");
    const int rebuilds = t->meshRebuildCount();
    t->SetText("<href=1#a##x/>");
    EXPECT_FALSE(t->verticesDirty());
    t->SetText("");
    EXPECT_TRUE(t->verticesDirty());
    EXPECT_EQ(t->m_OutputText, "");
    EXPECT_TRUE(t->m_HrefInfos.empty());
    Update();
    EXPECT_EQ(t->meshRebuildCount(), rebuilds + 1);
    t->SetText("");
    EXPECT_FALSE(t->verticesDirty());
}

TEST_F(HrefTextTest, LinksOutsideTheKeptLinesCannotBeTapped) {
    // One line high: the second line is truncated, and with it the link's vertices.
    HrefText* t = Make({50, 17}, "aaaaaaa <href=1#a##b/>");
    ASSERT_EQ(t->m_HrefInfos.size(), 1u);
    EXPECT_EQ(t->m_HrefInfos[0].startIndex, 28);
    EXPECT_TRUE(t->m_HrefInfos[0].boxes.empty());
    EXPECT_EQ(t->mesh().vertices().size(), 28u);
    EXPECT_FALSE(t->ClickAt({-20, -5}));
}

TEST_F(HrefTextTest, PreferredSizesFollowTheOutputText) {
    HrefText* t = Make({20, 100}, "<href=1#a##abcd/>");
    // Wrapped in a narrow rect: the current width (the output text is 28 wide).
    EXPECT_FLOAT_EQ(t->preferredWidth(), 20.0f);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 28.0f);
    t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    auto* fitter = t->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_FLOAT_EQ(t->preferredWidth(), 28.0f);
    // Height at the current width of 20: two lines ("ab", "cd"), below the current height.
    EXPECT_NEAR(t->preferredHeight(), 33.6f, 1e-4f);
}

TEST_F(HrefTextTest, OversizedTextIsShownWithoutLinksAndAWarning) {
    std::string raw;
    while (raw.size() <= 100 * 1024) raw += "<href=1#a##<b>x</b>/><href=";
    HrefText* t = Make({200, 100}, raw);
    EXPECT_FALSE(t->isHaveHref);
    EXPECT_EQ(t->m_OutputText, raw);
    EXPECT_TRUE(log->Contains("longer than /ui/richTextMaxLength"));
}

TEST_F(HrefTextTest, ScriptsSetTextAndListenToLinks) {
    HrefText* t = Make({200, 100}, "");
    LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("chat", t));
    const LuaResult r = env.DoString(R"(
        chat.text = "hi <href=S7#player##Knight#color|orange/>"
        got = {}
        chat.onHrefClick:AddListener(function(id, name, url) got[#got + 1] = id .. "/" .. name .. "/" .. url end)
        local info = chat.m_HrefInfos[1]
        return chat.m_OutputText .. " " .. info.startIndex .. "-" .. info.endIndex .. " " .. tostring(chat.isHaveHref))");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.values.at(0).AsString(),
              "hi <color=#FFA500>[</color><color=#FFA500>Knight</color><color=#FFA500>]</color> 12-36 true");
    Update();
    ASSERT_TRUE(t->ClickAt(t->m_HrefInfos[0].boxes.at(0).center()));
    const LuaResult got = env.DoString("return got[1]");
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.values.at(0).AsString(), "S7/player/Knight");
}

}  // namespace
}  // namespace tessary
