// [ui/text] Best fit by shrinking, paging by measured characters, rich-text alpha, language text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "../../platform/ui/UiFixtures.h"
#include "boot/LauguageManager.h"
#include "platform/log/LogSinks.h"
#include "platform/text/TestFont.h"
#include "ui/text/BestFitText.h"
#include "ui/text/RichTextAlpha.h"
#include "ui/text/RichTextAlphaChange.h"
#include "ui/text/StrictText.h"
#include "ui/text/TextTypes.h"
#include "ui/text/UIText.h"

namespace tessary {
namespace {

// Checks text fitting, paging, alpha digits and language labels against TestFont, whose fixed
// proportions let expected sizes and line counts be worked out by hand. The fixture registers the
// text types before the tests add such components, and MakeText gives each text its own sized node
// under one shared canvas. Layout results are read after Update, while pages and alpha digits are
// read straight after the call that changes them. StrictText keeps its pages in a static list, so
// the paging test also checks that destroying the pager empties it.
class TextFittingTest : public ::testing::Test, public testing::UiFixture {
protected:
    TextFittingTest() { RegisterUiTextTypes(); }

    template <class T>
    T* MakeText(Vector2 size, const std::string& name = "text") {
        RectTransform* rt = NewRect(name, canvas->transform());
        rt->SetSizeDelta(size);
        return rt->sceneObject()->AddComponent<T>();
    }

    ScopedLogCapture log;
    Canvas* canvas = MakeCanvas();
};

// TestFont: glyphs are half the size wide, lines 1.2 x the size high.
TEST_F(TextFittingTest, BestFitShrinksUntilEverythingIsVisible) {
    BestFitText* t = MakeText<BestFitText>({100, 30});
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(10);
    t->SetResizeTextMaxSize(25);
    struct Case {
        std::string text;
        int size;
        int lines;
    };
    // At size 21 the ten glyphs would be 105 wide, and a second line would need 50.4 of the 30
    // height, so 20 is the largest fit. At size 10 the 400 glyphs go twenty to a line, and only
    // two lines of 12 fit in 30.
    const Case cases[] = {
        {"abcd", 25, 1},        // 50 wide, 30 high: fits at the maximum
        {"abcdefghjk", 20, 1},  // ten glyphs of 10 fill the 100
        {"<b>ab</b>", 10, 1},   // tags are never visible: down to the minimum
        {std::string(400, 'x'), 10, 2},  // cannot fit either: the minimum, two lines shown
    };
    // One component serves all cases, so a fit that started from the previous result instead of
    // the maximum would show up here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        t->SetText(c.text);
        Update();
        EXPECT_EQ(t->fittedFontSize(), c.size);
        EXPECT_EQ(t->VisibleLines, c.lines);
    }
    // Without best fit the text keeps its own size.
    t->SetResizeTextForBestFit(false);
    t->SetFontSize(16);
    t->SetText("abcd");
    Update();
    EXPECT_EQ(t->fittedFontSize(), 16);
    // Four glyphs of 8 fit in the 100 width, each drawn as a quad of four vertices.
    EXPECT_EQ(t->mesh().vertices().size(), 16u);
}

TEST_F(TextFittingTest, PagesOfMeasuredLines) {
    Text* source = MakeText<Text>({100, 100}, "source");
    source->SetFontSize(10);  // 5 units per glyph
    SceneObject* host = world.CreateObject("pager");
    auto* pager = host->AddComponent<StrictText>();
    pager->text = source;
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "ab\n";
    // Without the last line feed the hundredth line ends the text, which is why the last page has
    // none at its end.
    hundred.pop_back();
    pager->CheckText(hundred);
    ASSERT_EQ(pager->PageCount(), 4);
    const auto lines = [](const std::string& page) { return std::count(page.begin(), page.end(), '\n'); };
    // A line feed at a page break stays on the page before it, so the counts are line counts: 30 +
    // 33 + 33 and the last four make 100.
    EXPECT_EQ(lines(StrictText::allContent[0]), 30);
    EXPECT_EQ(lines(StrictText::allContent[1]), 33);
    EXPECT_EQ(lines(StrictText::allContent[2]), 33);
    EXPECT_EQ(StrictText::allContent[3], "ab\nab\nab\nab");

    // 100 units wide: twenty glyphs fit exactly, the 21st wraps; "\" + "n" breaks like a line feed.
    pager->clampWidth = 100;
    pager->CheckText(std::string(21, 'x') + "\\ny");
    ASSERT_EQ(pager->PageCount(), 1);
    EXPECT_EQ(StrictText::allContent[0], std::string(20, 'x') + "\nx\ny");

    // An unknown escape and a character the font lacks are logged and dropped.
    pager->CheckText("a\\qb\xEE\x80\x80" "c");
    // The dropped character is U+E000, written as three UTF-8 bytes. The literal is split before
    // "c" because the hex escape would otherwise take that letter as another digit.
    EXPECT_EQ(StrictText::allContent.at(0), "abc");
    // 113 is the character code of "q", the letter after the backslash.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "checkError: 113"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "not handler 0"));

    Text* target = MakeText<Text>({100, 100}, "target");
    pager->ShowPage(0, target);
    EXPECT_EQ(target->text(), "abc");
    // CheckText replaces the earlier pages, so only page 0 is left and 1 is already out of range.
    EXPECT_THROW(pager->ShowPage(1, target), std::out_of_range);
    EXPECT_THROW(pager->ShowPage(-1, target), std::out_of_range);
    world.DestroyImmediate(host);
    EXPECT_TRUE(StrictText::allContent.empty());
}

TEST_F(TextFittingTest, AlphaDigitsFollowTheTextAlpha) {
    struct Case {
        float alpha;
        const char* hex;
    };
    // The product with 255 is cut, not rounded: 0.5 gives 127.5 and so 7f, 0.004 gives 1.02 and so
    // 01. Values outside 0 to 1 are clamped, which has to happen before the conversion because
    // 1e30 fits no integer.
    for (const Case c : {Case{0.5f, "7f"}, Case{0.0f, "00"}, Case{1.0f, "ff"}, Case{0.004f, "01"},
                         Case{3.0f, "ff"}, Case{-1.0f, "00"}, Case{1e30f, "ff"}}) {
        EXPECT_EQ(RichTextAlpha::HexAlpha(c.alpha), c.hex) << c.alpha;
    }
    std::string s = "<color=#FF8000AA>a</color> <color=#12345678>b</color> <color=#12>c</color>";
    EXPECT_TRUE(RichTextAlpha::Rewrite(s, "7f"));
    // Only the last two of eight digits are replaced; the short #12 has no alpha digits and stays.
    EXPECT_EQ(s, "<color=#FF80007f>a</color> <color=#1234567f>b</color> <color=#12>c</color>");
    // The result tells whether anything changed, so a second pass with the same digits returns
    // false.
    EXPECT_FALSE(RichTextAlpha::Rewrite(s, "7f"));

    Text* text = MakeText<Text>({100, 100});
    auto* fade = text->sceneObject()->AddComponent<RichTextAlphaChange>();
    EXPECT_EQ(fade->Txt.TryGet(), text);
    text->SetColor(Color(1, 1, 1, 0.5f));
    // No frame runs in between: setting the text is enough to have its digits rewritten to the 0.5
    // alpha.
    text->SetText("<color=#FFFFFFFF>hi</color>");
    EXPECT_EQ(text->text(), "<color=#FFFFFF7f>hi</color>");
    fade->SetEnabled(false);
    text->SetColor(Color(1, 1, 1, 1));
    // Once the component is disabled, a new text alpha no longer reaches the digits, and the old
    // ones stay.
    EXPECT_EQ(text->text(), "<color=#FFFFFF7f>hi</color>");
}

TEST_F(TextFittingTest, LanguageTextOnTheFirstFrame) {
    Text* text = MakeText<Text>({100, 100});
    auto* label = text->sceneObject()->AddComponent<UIText>();
    label->textid = 1203;
    Frame();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no LauguageManager"));
    EXPECT_EQ(text->text(), "");

    auto* languages = world.CreateObject("lang")->AddComponent<LauguageManager>();
    languages->lauguagedic = std::map<std::int32_t, std::string>{{1203, "开始游戏"}};
    // The lookup is checked on labels added after the table is filled; the first label had its
    // first frame without a manager.
    auto* second = MakeText<Text>({100, 100}, "second");
    second->sceneObject()->AddComponent<UIText>()->textid = 1203;
    auto* missing = MakeText<Text>({100, 100}, "missing");
    missing->sceneObject()->AddComponent<UIText>()->textid = 7;
    Frame();
    EXPECT_EQ(second->text(), "开始游戏");
    // An id the table lacks is shown as the number in quotes, so a missing entry is visible on
    // screen.
    EXPECT_EQ(missing->text(), "'7'");
}

}  // namespace
}  // namespace tessary
