// [widgets] The tab bar, selection and star displays: what they show, the range errors, and the
// cached marks that leave directly changed nodes alone.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "platform/ui/Button.h"
#include "ui/widgets/StarWidgets.h"
#include "ui/widgets/ToggleEx.h"

namespace tessary {
namespace {

using testing::WidgetsFixture;

// Builds a bar of three tabs and sets of star nodes, drives them through C++ calls and script
// chunks, and reads the outcome back from the active flags of plain scene nodes. The tab tests
// share one builder that publishes the bar as the script global `bar`, so a change made by a chunk
// is checked through the stored pointers to the same objects. The star tests turn the flags of
// sibling nodes into a string of 1 and 0, so one comparison covers shown and hidden nodes alike.
// The rank display has to be filled while its root is inactive, because it collects its small-star
// groups on waking.
struct Tab {
    ToggleItem* item;
    SceneObject* selected;
    SceneObject* locked;
    SceneObject* red;
    SceneObject* panel;
    Button* button;
};

struct TabBar : WidgetsFixture {
    ToggleEx* bar = nullptr;
    std::vector<Tab> tabs;

    TabBar() {
        RectTransform* barRect = Rect("Bar", {400, 300}, {300, 50});
        bar = barRect->sceneObject()->AddComponent<ToggleEx>();
        for (int i = 0; i < 3; ++i) {
            // Tab i is placed at x = 300 + 100 * i, which puts tab 1 at (400, 300), the point the
            // click test uses.
            RectTransform* tabRect = Box("Tab" + std::to_string(i), {300.0f + 100 * i, 300}, {100, 50}, barRect);
            Tab t{};
            t.item = tabRect->sceneObject()->AddComponent<ToggleItem>();
            t.button = tabRect->sceneObject()->AddComponent<Button>();
            t.selected = Node("Selected", tabRect, false);
            t.locked = Node("Locked", tabRect, false);
            t.red = Node("Red", tabRect, false);
            // Panels start active while the Selected nodes start inactive, so a tab the bar has
            // not touched yet reads as "?" in Shown().
            t.panel = Node("Panel", nullptr, true);
            t.item->m_headSelected = t.selected->GetHandle();
            t.item->m_headLocked = t.locked->GetHandle();
            t.item->m_headRed = t.red->GetHandle();
            t.item->m_contentPanel = t.panel->GetHandle();
            t.item->m_button = Handle<Button>(t.button);
            bar->m_items.push_back(Handle<ToggleItem>(t.item));
            tabs.push_back(t);
        }
        EXPECT_TRUE(env->SetGlobal("bar", bar));
    }
    std::string Shown() const {
        std::string s;
        // "S" needs both the head mark and the panel on, "-" needs both off, and "?" means they
        // disagree, so a selection applied to only one of the two cannot pass as a valid state.
        for (const Tab& t : tabs) s += t.selected->activeSelf() && t.panel->activeSelf() ? "S" : (t.selected->activeSelf() || t.panel->activeSelf() ? "?" : "-");
        return s;
    }
};

TEST(TabsTest, OneTabSelectedAndEnablingSelectsTheFirst) {
    TabBar f;
    // The constructor adds the bar component before it pushes the tabs, so the bar is switched off
    // and on here to make enabling happen with all three tabs in place.
    f.bar->SetEnabled(false);
    f.bar->SetEnabled(true);
    EXPECT_EQ(f.Shown(), "S--");
    f.Run("bar:SetToggleStatus(2)");
    EXPECT_EQ(f.Shown(), "--S");
    EXPECT_EQ(f.bar->CurrentToggleIndex(), 2);
    f.bar->SetEnabled(false);
    f.bar->SetEnabled(true);  // always tab 0 again
    EXPECT_EQ(f.Shown(), "S--");

    // An index outside the tabs is taken and unselects every tab.
    f.Run("bar:SetToggleStatus(5); assert(bar.CurrentToggleIndex == 5 and bar.ItemsCount == 3)");
    EXPECT_EQ(f.Shown(), "---");
    // Unlike the operations on one tab in the next test, SetToggleStatus reports no error for an
    // index outside the tabs.
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u);
}

TEST(TabsTest, OneTabOperationsCheckTheirIndex) {
    TabBar f;
    f.Run(R"(
        bar:SetToggleRedActive(5, true)
        assert(bar:GetToggleRedActive(5) == false)
        bar:SetToggleLockStatus(-1, true)
        bar:SetActiveStatus(3, false)
        bar:SetToggleClickListener(3, function() end)
        bar:RemoveToggleListener(7)
    )");
    // The message gives the number of tabs, not the last index: with three tabs the valid range is
    // 0 to 2, so 3 itself is refused. The comma after the index is a full-width one and has to
    // match exactly.
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "index: 5，out of index. the max size is 3")) << f.log->Text();
    for (const char* m : {"index: -1，", "index: 3，", "index: 7，"}) EXPECT_TRUE(f.log->Contains(m)) << m;
    // One error for each of the six calls in the chunk; the getter logs as well and answers false.
    EXPECT_EQ(f.log->Count(LogLevel::Error), 6u);

    f.Run(R"(
        bar:SetToggleRedActive(1, true)
        assert(bar:GetToggleRedActive(1) and not bar:GetToggleRedActive(0))
        bar:SetToggleLockStatus(2, true)
        bar:SetActiveStatus(0, false)
    )");
    EXPECT_TRUE(f.tabs[1].red->activeSelf());
    EXPECT_TRUE(f.tabs[2].locked->activeSelf());
    EXPECT_FALSE(f.tabs[0].item->sceneObject()->activeSelf());
    f.bar->SetAllActive(true);
    EXPECT_TRUE(f.tabs[0].item->sceneObject()->activeSelf());
}

TEST(TabsTest, MarksTouchTheirNodesOnlyWhenTheCachedStateChanges) {
    TabBar f;
    ToggleItem* item = f.tabs[1].item;
    item->SetHeadLockedStatus(true);
    EXPECT_TRUE(f.tabs[1].locked->activeSelf());
    f.tabs[1].locked->SetActive(false);  // changed directly
    item->SetHeadLockedStatus(true);     // same as the cache: the node stays as it is
    EXPECT_FALSE(f.tabs[1].locked->activeSelf());
    // Going through false makes the cache differ from the next request, so the following true
    // writes to the node again and repairs the direct change.
    item->SetHeadLockedStatus(false);
    item->SetHeadLockedStatus(true);
    EXPECT_TRUE(f.tabs[1].locked->activeSelf());

    // A tab without a panel ignores the content state.
    item->m_contentPanel = {};
    item->SetContentActive(false);
    // The cache still says true, so without a panel the call returns before recording the state,
    // and the panel that was detached stays untouched.
    EXPECT_TRUE(item->cacheContentActive);
    EXPECT_TRUE(f.tabs[1].panel->activeSelf());
}

TEST(TabsTest, ClickListenersRunThroughTheTabButtonUntilRemoved) {
    TabBar f;
    f.Frame();
    f.Run("clicks = 0; bar:SetToggleClickListener(1, function() clicks = clicks + 1 end)");
    f.Click(400, 300);
    EXPECT_EQ(f.Eval<int>("clicks"), 1);
    f.Run("bar:RemoveToggleListener(1)");
    f.Frame(0.2);
    f.Click(400, 300);
    // The second click lands on the same spot as the first; the count staying at 1 shows that the
    // listener is gone from the button.
    EXPECT_EQ(f.Eval<int>("clicks"), 1);
}

TEST(StarsTest, SelectionAndFirstN) {
    WidgetsFixture f;
    SceneObject* root = f.Node("Root");
    auto* select = root->AddComponent<UIElementSelect>();
    auto* stars = root->AddComponent<StarExtension>();
    std::vector<SceneObject*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(f.Node("N" + std::to_string(i), root->transform()));
        // Both components hold the same four nodes, so the cases below run on whatever the
        // previous case left visible.
        select->_seletedObj.push_back(nodes.back()->GetHandle());
        stars->_cacheChildObj.push_back(nodes.back()->GetHandle());
    }
    const auto shown = [&] {
        std::string s;
        for (SceneObject* n : nodes) s += n->activeSelf() ? '1' : '0';
        return s;
    };
    struct Case {
        bool select;
        int num;
        const char* expected;
    };
    // SetSelected takes a zero-based index and shows that node alone: 2 gives "0010", while -1 and
    // 9 show none. SetChildActive takes a count from the front: 3 gives "1110" and 9 is cut to the
    // four nodes there are. The order matters, since -1 has to hide the node that 2 left on, and 0
    // the three that 3 left on.
    for (const Case& c : {Case{true, 2, "0010"}, Case{true, -1, "0000"}, Case{true, 9, "0000"},
                          Case{false, 3, "1110"}, Case{false, 0, "0000"}, Case{false, 9, "1111"}}) {
        if (c.select) select->SetSelected(c.num); else stars->SetChildActive(c.num);
        EXPECT_EQ(shown(), c.expected) << c.select << " " << c.num;
    }
    EXPECT_EQ(select->ChildCount(), 4);
}

TEST(StarsTest, RankBands) {
    WidgetsFixture f;
    SceneObject* root = f.Node("Stars", nullptr, false);
    auto* rank = root->AddComponent<UIStarExtension>();
    std::vector<SceneObject*> band;
    for (int i = 0; i < 6; ++i) {
        band.push_back(f.Node("Band" + std::to_string(i), root->transform(), false));
        rank->_starList.push_back(band.back()->GetHandle());
    }
    // Band 0 holds five small stars for ranks 1 to 5 and band 1 holds four for ranks 6 to 9; the
    // other four bands have no small stars.
    for (int i = 0; i < 5; ++i) f.Node("Small" + std::to_string(i), band[0]->transform(), false);
    for (int i = 0; i < 4; ++i) f.Node("Small" + std::to_string(i), band[1]->transform(), false);
    root->SetActive(true);  // created: the small-star groups are collected
    ASSERT_TRUE(rank->isAwake);
    const auto small = [&](int plate) {
        std::string s;
        for (int i = 0; i < band[plate]->transform()->childCount(); ++i)
            s += band[plate]->transform()->GetChild(i)->sceneObject()->activeSelf() ? '1' : '0';
        return s;
    };
    const auto bands = [&] {
        std::string s;
        for (SceneObject* b : band) s += b->activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_TRUE(f.env->SetGlobal("rank", rank));
    f.Run("rank:SetStar(3)");
    EXPECT_EQ(bands(), "100000");
    EXPECT_EQ(small(0), "11100");
    f.Run("rank:SetStar(7)");
    EXPECT_EQ(bands(), "010000");
    // Rank 7 is two past the five stars of band 0, so the first two of band 1 light up.
    EXPECT_EQ(small(1), "1100");
    f.Run("rank:SetStar(11)");
    EXPECT_EQ(bands(), "000100");
    // Ranks from 10 on use one whole node each, starting at entry 2 of the list, so 11 lands on
    // entry 3.
    EXPECT_EQ(rank->_starListIndex, 3);
    f.Run("rank:SetStar(14)");  // above 13: the previous node hides, none shows
    EXPECT_EQ(bands(), "000000");
    EXPECT_EQ(rank->_starNum, 14);
    f.Run("rank:SetStar(5)");
    EXPECT_EQ(bands(), "100000");
    // Band 0 was last left at "11100" by rank 3; showing it again for rank 5 has to refresh its
    // small stars as well.
    EXPECT_EQ(small(0), "11111");
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

TEST(StarsTest, AWrongStarListLogsAndDoesNothing) {
    WidgetsFixture f;
    SceneObject* root = f.Node("Stars", nullptr, false);
    auto* rank = root->AddComponent<UIStarExtension>();
    SceneObject* only = f.Node("Only", root->transform(), false);
    rank->_starList.push_back(only->GetHandle());
    root->SetActive(true);
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "星的数量错误"));
    // Rank 3 would use small stars and rank 12 a whole node, so both ways through SetStar are
    // tried with a list of one entry instead of six.
    rank->SetStar(3);
    rank->SetStar(12);
    EXPECT_FALSE(only->activeSelf());
    // The index stays at -1, the value for no band shown, so neither call got as far as choosing
    // one.
    EXPECT_EQ(rank->_starListIndex, -1);
}

}  // namespace
}  // namespace tessary
