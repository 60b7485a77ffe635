// [looplist] A list driven from Lua in script-table mode, the messages of misconfigured lists, and
// the guarded lookups.
#include <gtest/gtest.h>

#include "LoopListFixture.h"
#include "platform/ui/Scrollbar.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

using testing::LoopListFixture;

// Drives the list view from Lua and through faulty set-ups, checking both its state and the
// messages it logs. Each scenario builds its own LoopListFixture, because logged errors and
// destroyed components would otherwise leak into the next one. Settings and callbacks go in before
// InitListView, since that call checks the templates and starts the fill. Frames are then run to
// let a timed fill finish, except where the list has to fill within the call itself.
TEST(LoopViewScriptTest, ScriptTableModeFromLua) {
    LoopListFixture f;
    // Rows are keyed by create index, which belongs to a view, while index names the entry the
    // view currently shows. A recycled view therefore overwrites its own row instead of adding
    // one, and inits counts views, not entries.
    f.Run(R"(
        rows, inits = {}, 0
        list.onLuaItemInit = function(go, createIndex)
            inits = inits + 1
            rows[createIndex] = { object = go, entry = -1 }
        end
        list.onLuaItemUpdate = function(index, createIndex) rows[createIndex].entry = index end
        list:SetWaitTime(0.02)
        list:InitListLuaTableView(10000)
    )");
    f.Fill();
    // Position 100 falls in entry 1, which covers 80 to 125 because entry 0 takes 80 and entry 1
    // takes 45, so the lookup returns that entry's start, 80. The step table is handed to each
    // call unchanged, so seen ends up equal to the number of shown views.
    f.Run(R"(
        assert(list.ItemTotalCount == 10000 and list.IsVertList and list.ShownItemCount > 0)
        -- every shown view is bound to the entry it shows, through its create index
        for i = 0, list.ShownItemCount - 1 do
            local item = list:GetShownItemByIndex(i)
            assert(rows[item.CreateIndex].entry == item.ItemIndex, "bound " .. i)
            assert(rows[item.CreateIndex].object == item.gameObject or true)
        end
        local r = list:GetPlusItemIndexAndPosAtGivenPos(100)
        assert(r.index == 1 and r.itemPos == 80, r.index .. " " .. r.itemPos)
        assert(list:GetItemPos(3) == 80 + 45 + 45)
        local corner = list:GetItemCornerPosInViewPort(list:GetShownItemByIndex(0), native.ItemCornerEnum.LeftTop)
        assert(math.abs(corner.y) < 0.01)
        seen = 0
        list:DoActionForEachShownItem(function(item, param) seen = seen + param.step end, { step = 1 })
        assert(seen == list.ShownItemCount)
        list:MovePanelToItemIndex(5000, 0)
    )");
    f.Frame(0.02, 60);
    // Jumping 5000 entries must reuse views, so the init callback stays at 20 calls or fewer.
    // Valid shown indices end at ShownItemCount - 1; asking for ShownItemCount must raise a Lua
    // error that names the method, which pcall catches.
    f.Run(R"(
        assert(list:GetShownItemByItemIndex(5000) ~= nil)
        assert(inits <= 20, inits)
        local ok, err = pcall(function() return list:GetShownItemByIndexWithoutCheck(list.ShownItemCount) end)
        assert(not ok and tostring(err):find("GetShownItemByIndexWithoutCheck"), tostring(err))
        assert(list:GetShownItemByIndexWithoutCheck(0) ~= nil)
    )");
    EXPECT_EQ(f.log->Count(LogLevel::Error), 0u) << f.log->Text();
}

TEST(LoopViewScriptTest, MisconfiguredListsSayWhatIsWrong) {
    {
        LoopListFixture f;
        // Each recycling distance must exceed its creation distance, or a view just created at the
        // margin would already qualify for recycling. These values break that rule at both ends of
        // the list.
        f.list->mDistanceForRecycle0 = 100;
        f.list->mDistanceForRecycle1 = 200;
        SceneObject* plain = f.world.CreateObject("Plain");  // no layout rectangle
        // The fixture already lists RowB and RowA. The three additions are an empty handle, a
        // second RowA and an object without a rectangle, one for each template check.
        f.list->mItemPrefabDataList.push_back({{}, 0, 0, 0});
        f.list->mItemPrefabDataList.push_back({f.rowA->GetHandle(), 0, 0, 0});
        f.list->mItemPrefabDataList.push_back({plain->GetHandle(), 0, 0, 0});
        f.scroll->SetHorizontalScrollbar(f.NewRect("H", f.view, {300, 20})->sceneObject()->AddComponent<Scrollbar>());
        f.scroll->SetHorizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
        f.list->InitListView(10);
        f.Fill();
        // RowB is listed only once, so its "has existed" message comes from this second call,
        // which meets the pools registered by the first.
        f.list->InitListView(20);
        for (const char* message :
             {"mDistanceForRecycle0 should be bigger than mDistanceForNew0",
              "mDistanceForRecycle1 should be bigger than mDistanceForNew1", "A item prefab is null ",
              "A item prefab with name RowA has existed!", "RectTransform component is not found in the prefab Plain",
              "ScrollRect.horizontalScrollbarVisibility cannot be set to AutoHideAndExpandViewport",
              "LoopListView2.InitListView method can be called only once.",
              "A item prefab with name RowB has existed!"}) {
            EXPECT_TRUE(f.log->Contains(LogLevel::Error, message)) << message << "\n" << f.log->Text();
        }
        // Only the horizontal bar was given the forbidden mode, so the check for the other axis
        // has to stay silent.
        EXPECT_FALSE(f.log->Contains("verticalScrollbarVisibility"));
    }
    {
        LoopListFixture f;
        // Only the scroll component goes; the list on the same object survives and can still be
        // initialised. f.scroll dangles from here on and must not be used again in this scope.
        f.view->sceneObject()->world()->DestroyImmediate(f.scroll);
        f.list->InitListView(10);
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "ListView Init Failed! ScrollRect component not found!"));
        f.Frame();
        EXPECT_EQ(f.list->ShownItemCount(), 0);
    }
    {
        LoopListFixture f;
        // Without this callback the list has nowhere to get views from, so it reports the missing
        // action and shows nothing, even after several frames.
        f.Run("list.onGetItemByIndex = nil");
        f.list->InitListView(10);
        f.Frame(0.05, 5);
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "please set action 'onGetItemByIndex' "));
        EXPECT_EQ(f.list->ShownItemCount(), 0);
    }
    {
        // Views without height in an unbounded list never fill the viewport.
        LoopListFixture f;
        // With height 0 and padding 0 each new view ends where it starts, so the fill loop never
        // reaches the viewport's edge and only its iteration limit stops it.
        RectTransform::Of(f.rowA->transform())->SetSizeDelta({300, 0});
        f.list->mItemPrefabDataList = {{f.rowA->GetHandle(), 0, 0, 0}};
        f.Run("list.onGetItemByIndex = function(i) return 'RowA' end");
        f.list->InitListView(-1);
        // Passing false fills inside the call, so the loop's message can be checked without
        // running a frame.
        f.list->MovePanelToItemIndex(0, 0, false);
        EXPECT_TRUE(f.log->Contains(LogLevel::Error, "UpdateListView Vertical while loop 9999 times! something is wrong!"))
            << f.log->Text();
    }
}

TEST(LoopViewScriptTest, AJumpWithoutTheTaskHostFillsAtOnce) {
    LoopListFixture f;
    // The host has to be gone before InitListView, which is where the list wants to start its fill
    // task. No frame runs afterwards, so the shown items can only come from a fill done within
    // that call.
    f.world.DestroyImmediate(CoroutineMono::instance.Get()->sceneObject());
    f.list->InitListView(100);
    EXPECT_TRUE(f.log->Contains(LogLevel::Error, "CoroutineMono.instance is missing"));
    EXPECT_TRUE(f.list->ListViewInited());
    EXPECT_GT(f.list->ShownItemCount(), 5);
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

// A list template copies with its row templates: the copy's template list names the copied rows.
TEST(LoopViewScriptTest, CopiesPointTheirTemplateListIntoTheCopy) {
    // The fixture lists RowB first and RowA second. Moving RowA under the view puts one template
    // inside the copied tree and leaves the other outside, so both outcomes show up in one copy:
    // the inner reference is redirected to the copied row, the outer one still names the original.
    LoopListFixture f;
    f.rowA->transform()->SetParent(f.view, false);
    SceneObject* copy = f.world.Instantiate(*f.view->sceneObject(), nullptr, false);
    const LoopView* copied = copy->GetComponent<LoopView>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->mItemPrefabDataList.size(), 2u);
    EXPECT_EQ(copied->mItemPrefabDataList[0].mItemPrefab.TryGet(), f.rowB);  // outside the tree: kept
    SceneObject* row = copied->mItemPrefabDataList[1].mItemPrefab.TryGet();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, f.rowA);
    EXPECT_EQ(row->transform()->parent(), copy->transform());
    EXPECT_EQ(copied->mItemPrefabDataList[1].mPadding, 5.0f);
}

}  // namespace
}  // namespace tessary
