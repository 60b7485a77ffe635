// [ui] Script-driven list views: the script list view and its view tables, the plain list, the
// carousel, the data bank and the drag hand-off of a one-axis scroll view.
#include "platform/events/PointerEventData.h"
#include "platform/random/Guid.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "ui/scroll/ListViewLua.h"
#include "ui/scroll/LoopListBank.h"
#include "ui/scroll/LoopScrollView.h"
#include "ui/scroll/ScrollRectExtension.h"
#include "ui/scroll/UIListView.h"
#include "ScrollContainerFixture.h"

namespace tessary::testing {
namespace {

// A 300 x 300 script list view of 100-high rows; `render` counts views made and cleared and logs
// every Render call as "entry:index".
struct ListViewLuaScene : ScrollContainerFixture {
    ListViewLua* list = nullptr;

    ListViewLuaScene() {
        RectTransform* root = NewRect("List", canvas, {300, 300});
        NewRect("Content", root, {300, 300});
        SceneObject* row = NewRect("Row", canvas, {300, 100})->sceneObject();
        root->sceneObject()->SetActive(false);
        list = root->sceneObject()->AddComponent<ListViewLua>();
        list->DefaultItem = row->GetHandle();
        list->Container = RectTransform::Of(root->GetChild(0));
        root->sceneObject()->SetActive(true);
        EXPECT_TRUE(env->SetGlobal("list", list));
        Run(R"(
            made, cleared, log = 0, 0, {}
            render = {
                new = function() made = made + 1; return {} end,
                SetUI = function(view, go) view.go = go end,
                Render = function(view, entry, index) view.entry = entry; view.index = index
                    log[#log + 1] = tostring(entry) .. ":" .. index end,
                Clear = function(view) cleared = cleared + 1 end,
            }
            list.Render = render
        )");
    }
};

TEST(ListViewLuaTest, ViewTablesAreMadeOnceRenderedPerEntryAndCleared) {
    ListViewLuaScene f;
    f.Run("list.visiableSize = 5; list:SetData({'a', 'b', 'c'})");
    EXPECT_EQ(f.list->DataCount(), 5);  // padded with two empty entries
    EXPECT_EQ(f.list->MaxVisibleItems(), 4);
    EXPECT_EQ(f.Int("made"), 4);
    EXPECT_EQ(f.Str("table.concat(log, ',')"), "a:0,b:1,c:2,nil:3");
    EXPECT_EQ(f.Int("list:GetView(1).index"), 1);
    EXPECT_EQ(f.Int("list:GetView(4) == nil and 1 or 0"), 1);  // beyond the made items
    EXPECT_EQ(f.Int("list:GetView(0).go == list:GetView(0).go and 1 or 0"), 1);

    // One line down: the first item takes the entry that came into view; views are reused.
    f.Run("log = {}; list:SetPositionByIndex(2)");
    EXPECT_EQ(f.list->topHiddenItems(), 1);
    EXPECT_EQ(f.Str("table.concat(log, ',')"), "nil:4");
    EXPECT_EQ(f.Int("list:GetView(0) == nil and 1 or 0"), 1);  // above the first visible entry
    EXPECT_EQ(f.Int("list:GetView(4).index"), 4);
    EXPECT_EQ(f.Int("made"), 4);
    EXPECT_EQ(f.Int("list:GetFirstVisibleIndex()"), 1);
    EXPECT_EQ(f.Int("list:GetFirstVisibleIndex(true)"), 1);

    // New data re-renders every item; fewer entries hide the surplus.
    f.Run("log = {}; list.visiableSize = -1; list:SetData({'x'}); list:SetPositionByIndex(1)");
    EXPECT_EQ(f.list->DataCount(), 1);
    EXPECT_EQ(f.Int("list:GetView(0).entry == 'x' and 1 or 0"), 1);

    f.world.Destroy(f.list->sceneObject());
    f.Frame();
    EXPECT_EQ(f.Int("cleared"), f.Int("made"));
}

TEST(ListViewLuaTest, SelectionRecoloursItemsAndScrollUpdateIsRaised) {
    ListViewLuaScene f;
    f.Run("updates = 0; list.OnScrollUpdate:AddListener(function() updates = updates + 1 end)");
    f.Run("list:SetData({1, 2, 3, 4, 5, 6, 7, 8})");
    EXPECT_GE(f.Int("updates"), 1);
    f.list->Select(2);
    EXPECT_TRUE(f.list->IsSelected(2));
    EXPECT_EQ(f.list->SelectedIndex(), 2);
    f.list->Select(3);  // single selection: the last one wins
    EXPECT_FALSE(f.list->IsSelected(2));
    f.list->Select(99);  // outside the data
    EXPECT_EQ(f.list->SelectedIndex(), 3);
    // Centring entry 6 in a three-row view puts entry 5 at the start.
    f.Run("list:SetPositionCenterByIndex(6)");
    EXPECT_EQ(f.Int("list:GetFirstVisibleIndex()"), 4);
}

// A plain list of cells made from a template with a toggle, under a toggle group.
struct UIListScene : ScrollContainerFixture {
    UIListView* list = nullptr;
    UIListScene() {
        SceneObject* cell = NewRect("Cell", canvas, {100, 30})->sceneObject();
        cell->AddComponent<Toggle>();
        RectTransform* root = NewRect("Menu", canvas, {300, 300});
        root->sceneObject()->SetActive(false);
        root->sceneObject()->AddComponent<ToggleGroup>();
        list = root->sceneObject()->AddComponent<UIListView>();
        list->cellTemplate = cell->GetHandle();
        root->sceneObject()->SetActive(true);
        EXPECT_TRUE(env->SetGlobal("ui", list));
        Run(R"(
            filled, returned = {}, {}
            function fill(cell, index) filled[#filled + 1] = cell.name end
            function back(p) returned[#returned + 1] = p end
        )");
    }
};

TEST(UIListViewTest, ShrinkingDeactivatesTheTailAndRefillsTheRest) {
    UIListScene f;
    f.Run("ui:InitLoop(5, fill, back); ui:RefreshCells()");
    EXPECT_EQ(f.list->cellCount(), 5);
    EXPECT_EQ(f.Int("#filled"), 5);
    Toggle* toggle = f.list->cellList[0].TryGet()->GetComponent<Toggle>();
    EXPECT_EQ(toggle->group(), f.list->group.TryGet());
    EXPECT_FALSE(toggle->isOn());
    f.Run("filled = {}; ui:RefreshAll(3)");
    EXPECT_EQ(f.Int("#returned"), 2);
    EXPECT_EQ(f.Int("returned[1]"), 6);
    EXPECT_EQ(f.Int("returned[2]"), 5);
    EXPECT_FALSE(f.list->cellList[4].TryGet()->activeSelf());
    EXPECT_FALSE(f.list->cellList[3].TryGet()->activeSelf());
    EXPECT_EQ(f.Int("#filled"), 3);
    f.Run("assert(filled[1] == 'Menu_0' and filled[2] == 'Menu_1' and filled[3] == 'Menu_2')");

    // UpdateCell counts from 1: 0 and past-the-end indexes do nothing, the last cell is reachable.
    f.Run("filled = {}; ui:UpdateCell(0); ui:UpdateCell(6)");
    EXPECT_EQ(f.Int("#filled"), 0);
    f.Run("ui:UpdateCell(5)");
    f.Run("assert(filled[1] == 'Menu_4')");
    SceneObject* extra = f.list->GetCell();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->name(), "Menu_5");
    f.list->DestroyCells();
    EXPECT_EQ(f.list->cellCount(), 0);
}

// Five carousel items 100 apart under a content node.
struct CarouselScene : ScrollContainerFixture {
    LoopScrollView* view = nullptr;
    std::vector<SceneObject*> items;
    CarouselScene() {
        RectTransform* root = NewRect("Carousel", canvas, {300, 100});
        RectTransform* content = NewRect("Content", root, {500, 100});
        for (int i = 0; i < 5; ++i) {
            RectTransform* item = NewRect("Item" + std::to_string(i), content, {100, 100});
            item->SetAnchoredPosition(Vector2(100.0f * i, 0.0f));
            items.push_back(item->sceneObject());
        }
        view = root->sceneObject()->AddComponent<LoopScrollView>();
        view->m_Content = Handle<Transform>(content);
        view->m_IsLoop = true;
        view->m_ItemWidth = 100.0f;
        view->m_IsHighlightShow = true;
        view->m_TweenScaleDuration = 0.1f;
        EXPECT_TRUE(env->SetGlobal("carousel", view));
        Run("ends = {}; carousel.ScrollEndLua = function(p) ends[#ends + 1] = p end");
    }
    float X(int i) const { return RectTransform::Of(items[i]->transform())->anchoredPosition().x; }
};

TEST(LoopScrollViewTest, LoopingCarouselRotatesTheLastItemToTheFront) {
    CarouselScene f;
    f.Run("carousel:Init(0)");
    // Showing position 0 brings the last item in front and centres position 1 (the first item).
    EXPECT_EQ(f.view->ItemAt(0), f.items[4]);
    EXPECT_FLOAT_EQ(f.X(4), -100.0f);
    EXPECT_EQ(f.view->m_CurrentItemIndex, 1);
    EXPECT_EQ(f.view->ItemAt(1), f.items[0]);
    EXPECT_EQ(f.Int("ends[1]"), 1);
    f.Frame(0.05, 4);
    EXPECT_NEAR(f.items[0]->transform()->localScale().x, 1.2f, 1e-4f);
    EXPECT_EQ(f.view->GetRealIndex(1), 0);
    EXPECT_EQ(f.view->GetItemIndex(4), 0);

    // The next item glides into the centre; the highlight moves with it.
    f.view->ShowItemDir(LoopScrollView::DragDirection::Left);
    EXPECT_TRUE(f.view->isMoving());
    f.Frame(0.1, 10);
    EXPECT_FALSE(f.view->isMoving());
    EXPECT_EQ(f.view->m_CurrentItemIndex, 2);
    EXPECT_FLOAT_EQ(f.view->contentRect()->anchoredPosition().x, -100.0f);
    EXPECT_FLOAT_EQ(f.items[0]->transform()->localScale().x, 1.0f);
    EXPECT_NEAR(f.items[1]->transform()->localScale().x, 1.2f, 1e-4f);

    // Reaching the last position moves the first item behind the last.
    f.view->ShowItem(4, false, false);
    EXPECT_EQ(f.view->ItemAt(4), f.items[4]);
    EXPECT_FLOAT_EQ(f.X(4), 400.0f);
    EXPECT_EQ(f.view->m_CurrentItemIndex, 3);
    f.Run("carousel:ShowIndex(1)");  // child 0, by name
    EXPECT_EQ(f.view->ItemAt(f.view->m_CurrentItemIndex), f.items[0]);
}

TEST(LoopScrollViewTest, TooFewItemsToLoopShowNothing) {
    CarouselScene f;
    f.view->m_ShowItemCount = 5;
    f.view->Init(0);
    EXPECT_EQ(f.view->m_CurrentItemIndex, -1);
    EXPECT_EQ(f.Int("#ends"), 0);
}

TEST(LoopListBankTest, EntriesIdsAndOutOfRangeIndexes) {
    ScrollContainerFixture f;
    SceneObject* o = f.world.CreateObject("Bank");
    auto* bank = o->AddComponent<LoopListBank>();
    ASSERT_TRUE(f.env->SetGlobal("bank", bank));
    EXPECT_EQ(bank->GetListLength(), 10);
    EXPECT_TRUE(IsGuidText(bank->GetLoopListBankData(0)->UniqueID));
    EXPECT_EQ(f.Int("bank:GetLoopListBankData(9).Content"), 10);
    EXPECT_EQ(f.Int("bank:FindUniqueID('')"), -1);
    EXPECT_EQ(bank->FindUniqueID(bank->GetLoopListBankData(3)->UniqueID), 3);
    // Negative indexes are outside the list like indexes past the end.
    for (const int index : {-1, 10, -100}) {
        EXPECT_TRUE(bank->GetLoopListBankData(index)->IsEmpty()) << index;
    }
    bank->DelContentByIndex(-1);
    bank->DelContentByIndex(10);
    EXPECT_EQ(bank->GetListLength(), 10);
    f.Run("bank:AddContent({name = 'extra'}); bank:DelContentByIndex(0)");
    EXPECT_EQ(bank->GetListLength(), 10);
    EXPECT_EQ(f.Str("bank:GetLoopListBankData(9).Content.name"), "extra");
    f.Run("bank:SetContents({7, 8})");
    EXPECT_EQ(f.Int("bank:GetLoopListBankData(1).Content"), 8);
    EXPECT_EQ(bank->GetCellPreferredSize(0), Vector2(120, 120));
}

TEST(ScrollRectExtensionTest, DragsAcrossTheAxisGoToTheEnclosingScrollView) {
    ScrollContainerFixture f;
    RectTransform* outer = f.NewRect("Outer", f.canvas, {300, 300});
    RectTransform* outerContent = f.NewRect("OuterContent", outer, {300, 900});
    auto* outerScroll = outer->sceneObject()->AddComponent<ScrollRect>();
    outerScroll->SetContent(outerContent);
    outerScroll->SetHorizontal(false);
    RectTransform* inner = f.NewRect("Inner", outerContent, {300, 100});
    RectTransform* innerContent = f.NewRect("InnerContent", inner, {900, 100});
    inner->sceneObject()->SetActive(false);
    auto* row = inner->sceneObject()->AddComponent<ScrollRectExtension>();
    row->SetContent(innerContent);
    row->SetVertical(true);  // both axes: only horizontal stays
    inner->sceneObject()->SetActive(true);
    EXPECT_TRUE(f.log->Contains("不能同时选择Horizontal和Vertical,同时选择时默认仅Horizontal"));
    EXPECT_FALSE(row->vertical());
    EXPECT_EQ(row->upperScroll.TryGet(), outerScroll);
    f.Frame();

    const auto drag = [&](Vector2 step) {
        PointerEventData e(nullptr);
        e.button = PointerEventData::InputButton::Left;
        e.pressPosition = e.position = Vector2(400, 300);
        e.delta = step;
        row->OnInitializePotentialDrag(e);
        outerScroll->OnInitializePotentialDrag(e);
        row->OnBeginDrag(e);
        for (int i = 0; i < 5; ++i) {
            e.position = e.position + step;
            row->OnDrag(e);
        }
        row->OnEndDrag(e);
    };
    drag(Vector2(0, 20));  // vertical: the outer view scrolls
    EXPECT_EQ(row->dragDir, ScrollRectExtension::Direction::Vertical);
    EXPECT_GT(outerContent->anchoredPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(innerContent->anchoredPosition().x, 0.0f);
    const float outerY = outerContent->anchoredPosition().y;
    drag(Vector2(-20, 0));  // along the row: the row scrolls
    EXPECT_LT(innerContent->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(outerContent->anchoredPosition().y, outerY);
}

}  // namespace
}  // namespace tessary::testing

#include "platform/ui/GridLayoutGroup.h"

namespace tessary::testing {
namespace {

// With a grid on the container, lines hold as many items as fit across and the hidden lines become
// the grid's padding.
TEST(ListViewLuaTest, AGridContainerGetsFillersForTheHiddenLines) {
    ScrollContainerFixture f;
    RectTransform* root = f.NewRect("Grid", f.canvas, {300, 300});
    RectTransform* content = f.NewRect("Content", root, {300, 300});
    auto* grid = content->sceneObject()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 100});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    SceneObject* tile = f.NewRect("Tile", f.canvas, {100, 100})->sceneObject();
    root->sceneObject()->SetActive(false);
    auto* list = root->sceneObject()->AddComponent<ListViewLua>();
    list->DefaultItem = tile->GetHandle();
    root->sceneObject()->SetActive(true);
    ASSERT_TRUE(f.env->SetGlobal("list", list));
    f.Run(R"(
        list.Render = { new = function() return {} end, Render = function(v, e, i) v.i = i end }
        local data = {}
        for i = 1, 30 do data[i] = i end
        list:SetData(data)
        list:SetPositionByIndex(7)
    )");
    EXPECT_EQ(list->ItemsPerLine(), 3);
    EXPECT_EQ(list->itemCount(), 12);
    EXPECT_EQ(f.Int("list:GetFirstVisibleIndex()"), 6);
    EXPECT_FLOAT_EQ(list->lastTopSize, 200.0f);
    EXPECT_FLOAT_EQ(list->lastBottomSize, 400.0f);
    EXPECT_EQ(grid->padding().top, 200);
    EXPECT_FLOAT_EQ(content->rect().height, 1000.0f);
    // The grid placed the first shown entry below the top filler.
    SceneObject* first = content->GetChild(0)->sceneObject();
    EXPECT_EQ(first->GetComponent<ListViewItem>()->Index, 6);
    EXPECT_FLOAT_EQ(RectTransform::Of(first->transform())->anchoredPosition().y, -250.0f);
}

}  // namespace
}  // namespace tessary::testing
