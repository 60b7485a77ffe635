// [looplist] The list view: filling, recycling while scrolling, jumps, refreshes and size changes,
// in all four arrangements, with two templates of different sizes and paddings.
#include <gtest/gtest.h>

#include <cmath>

#include "LoopListFixture.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

using testing::LoopListFixture;
using testing::SizeOf;
using testing::StartOf;

// Views are placed from the position table (entries never measured count 20), one after the other
// by size and padding; the shown run is consecutive and covers the viewport.
void ExpectConsistent(LoopListFixture& f) {
    LoopView* list = f.list;
    ASSERT_GT(list->ShownItemCount(), 0);
    const bool negative = list->mArrangeType == ListItemArrangeType::TopToBottom ||
                          list->mArrangeType == ListItemArrangeType::RightToLeft;
    for (int i = 0; i < list->ShownItemCount(); ++i) {
        LoopViewItem* item = f.Shown(i);
        EXPECT_EQ(item->mItemIndex, f.FirstShown() + i);
        const Vector3 p = item->transform()->localPosition();
        const float main = list->IsVertList() ? p.y : p.x;
        const float start = list->GetItemPos(item->mItemIndex);
        EXPECT_NEAR(main, negative ? -start : start, 0.01) << "entry " << item->mItemIndex;
        if (i > 0) {
            const int previous = item->mItemIndex - 1;
            EXPECT_NEAR(start - list->GetItemPos(previous), SizeOf(previous) + testing::PaddingOf(previous), 0.01);
        }
        EXPECT_EQ(item->ItemSize(), SizeOf(item->mItemIndex));
    }
    // The viewport (300 long) lies within the shown views, up to the list's ends.
    // The viewport's start edge is at 0 in its own space (its pivot is on that edge).
    const float start = f.StartEdgeInView(f.Shown(0));
    if (f.FirstShown() > 0) {
        if (negative) {
            EXPECT_GE(start, -0.01);
        } else {
            EXPECT_LE(start, 0.01);
        }
    }
    LoopViewItem* last = f.Shown(list->ShownItemCount() - 1);
    const float lastEnd = f.StartEdgeInView(last) + (negative ? -1.0f : 1.0f) * last->ItemSize();
    if (f.LastShown() < list->ItemTotalCount() - 1) {
        if (negative) {
            EXPECT_LE(lastEnd, -300.0f + 0.01);
        } else {
            EXPECT_GE(lastEnd, 300.0f - 0.01);
        }
    }
}

class ArrangementTest : public ::testing::TestWithParam<ListItemArrangeType> {};

TEST_P(ArrangementTest, FillsScrollsByInertiaRecyclesAndJumpsToTheLastEntry) {
    LoopListFixture f(GetParam());
    f.list->InitListView(1000);
    // The fill task shows one entry per fWaitTime; the per-frame update waits for it to finish.
    EXPECT_EQ(f.list->ShownItemCount(), 1);
    f.Frame();
    EXPECT_EQ(f.list->ShownItemCount(), 2);
    EXPECT_FALSE(f.list->ListViewInited());
    f.Fill();
    EXPECT_EQ(f.FirstShown(), 0);
    ExpectConsistent(f);
    EXPECT_EQ(f.list->GetItemPos(f.LastShown()), StartOf(f.LastShown()));
    EXPECT_NEAR(f.StartEdgeInView(f.Shown(0)), 0.0f, 0.01);
    // Content: every entry at its measured or default size, less the padding of the last measured.
    float measured = 0;
    for (int i = 0; i <= f.LastShown(); ++i) measured += SizeOf(i) + testing::PaddingOf(i);
    const float expected = measured + 20.0f * static_cast<float>(999 - f.LastShown()) - testing::PaddingOf(f.LastShown());
    const Rect r = f.content->rect();
    EXPECT_NEAR(f.list->IsVertList() ? r.height : r.width, expected, 0.01);

    // A fast fling: views are recycled and re-fetched, never more alive than the margin needs.
    const bool vertical = f.list->IsVertList();
    const float sign = (GetParam() == ListItemArrangeType::TopToBottom || GetParam() == ListItemArrangeType::LeftToRight) ? 1.0f : -1.0f;
    const float speed = 8000.0f * sign * (vertical ? 1.0f : -1.0f);
    f.scroll->SetVelocity(vertical ? Vector2(0, speed) : Vector2(speed, 0));
    const int updatesBefore = f.env->GetGlobal<int>("updates").value_or(0);
    int maxShown = 0;
    for (int i = 0; i < 60; ++i) {
        f.Frame(0.02);
        maxShown = std::max(maxShown, f.list->ShownItemCount());
        ExpectConsistent(f);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(f.FirstShown(), 40);
    EXPECT_GT(f.env->GetGlobal<int>("updates").value_or(0), updatesBefore + 40);
    EXPECT_LE(maxShown, 20);  // (300 + 200 + 300) / 45 at most, plus one

    // A jump to the last entry, filled at once: the gap after it is closed, it ends at the end edge.
    f.list->MovePanelToItemIndex(999, 0, false);
    EXPECT_EQ(f.LastShown(), 999);
    ExpectConsistent(f);
    LoopViewItem* last = f.list->GetShownItemByItemIndex(999);
    const bool negative = GetParam() == ListItemArrangeType::TopToBottom || GetParam() == ListItemArrangeType::RightToLeft;
    EXPECT_NEAR(f.StartEdgeInView(last) + (negative ? -1.0f : 1.0f) * last->ItemSize(), negative ? -300.0f : 300.0f, 0.05);
    f.Frame(0.02, 10);
    EXPECT_EQ(f.LastShown(), 999);
    ExpectConsistent(f);

    // The same jump with waits shows the entries one by one, from the jump target outwards.
    f.list->MovePanelToItemIndex(500, 0, true);
    EXPECT_EQ(f.list->ShownItemCount(), 1);
    EXPECT_EQ(f.FirstShown(), 500);
    f.Frame(0.05, 40);
    EXPECT_GT(f.list->ShownItemCount(), 5);
    ExpectConsistent(f);
}

INSTANTIATE_TEST_SUITE_P(LoopView, ArrangementTest,
                         ::testing::Values(ListItemArrangeType::TopToBottom, ListItemArrangeType::BottomToTop,
                                           ListItemArrangeType::LeftToRight, ListItemArrangeType::RightToLeft));

TEST(LoopViewTest, CountChangesAndShortContent) {
    LoopListFixture f;
    f.list->InitListView(3);  // 80 + 45 + 40 = 165 < 300: pinned to the top
    f.Fill();
    EXPECT_EQ(f.list->ShownItemCount(), 3);
    EXPECT_EQ(f.content->rect().height, 165.0f);
    EXPECT_NEAR(f.StartEdgeInView(f.Shown(0)), 0.0f, 0.01);
    f.list->SetListItemCount(3, true);  // the same count does nothing
    EXPECT_EQ(f.list->ShownItemCount(), 3);
    f.list->SetListItemCount(0, true);
    EXPECT_EQ(f.list->ShownItemCount(), 0);
    EXPECT_EQ(f.content->rect().height, 0.0f);

    f.list->SetListItemCount(500, true);
    f.Frame(0.05, 40);
    f.list->MovePanelToItemIndex(200, 0, false);  // without waits: filled at once
    EXPECT_LE(f.FirstShown(), 200);
    EXPECT_GE(f.LastShown(), 200);
    const float top = f.StartEdgeInView(f.list->GetShownItemByItemIndex(200));
    EXPECT_NEAR(top, 0.0f, 0.05);
    // Shrinking while the shown run stays inside keeps the position; below it jumps to the end.
    f.list->SetListItemCount(400, false);
    EXPECT_NEAR(f.StartEdgeInView(f.list->GetShownItemByItemIndex(200)), top, 0.05);
    f.list->SetListItemCount(150, false);
    f.Frame(0.05, 40);
    EXPECT_EQ(f.LastShown(), 149);
    EXPECT_EQ(f.list->GetShownItemByItemIndex(f.FirstShown() - 1), nullptr);
}

TEST(LoopViewTest, SizeChangeOfAShownItemKeepsTheFirstVisibleItemInPlace) {
    LoopListFixture f;
    f.list->InitListView(1000);
    f.Fill();
    f.list->MovePanelToItemIndex(300, 0, false);
    f.Frame();
    LoopViewItem* firstVisible = f.list->GetShownItemByItemIndex(300);
    const float before = f.StartEdgeInView(firstVisible);
    LoopViewItem* changed = f.list->GetShownItemByItemIndex(302);
    const float nextBefore = f.StartEdgeInView(f.list->GetShownItemByItemIndex(303));
    const float contentBefore = f.content->rect().height;
    changed->CachedRectTransform()->SetSizeDelta({300, 100});  // 40 -> 100
    f.list->OnItemSizeChanged(302);
    EXPECT_NEAR(f.StartEdgeInView(firstVisible), before, 0.01);
    EXPECT_NEAR(f.StartEdgeInView(f.list->GetShownItemByItemIndex(303)), nextBefore - 60.0f, 0.01);
    EXPECT_NEAR(f.content->rect().height, contentBefore + 60.0f, 0.01);
    EXPECT_NEAR(f.list->GetItemPos(303) - f.list->GetItemPos(302), 100.0f + 5.0f, 0.01);
}

TEST(LoopViewTest, RefreshesRefetchInPlaceAndTemplateChangesRebuildThePool) {
    LoopListFixture f;
    f.list->InitListView(100);
    f.Fill();
    const int shown = f.list->ShownItemCount();
    LoopViewItem* old = f.list->GetShownItemByItemIndex(2);
    const int updates = f.env->GetGlobal<int>("updates").value_or(0);
    f.list->RefreshItemByItemIndex(2);
    EXPECT_EQ(f.env->GetGlobal<int>("updates").value_or(0), updates + 1);
    EXPECT_EQ(f.list->GetShownItemByItemIndex(2), old);  // the same view is handed out again
    f.list->RefreshAllShownItem();
    EXPECT_EQ(f.env->GetGlobal<int>("updates").value_or(0), updates + 1 + shown);
    f.list->RefreshAllShownItemWithFirstIndex(10);
    EXPECT_EQ(f.FirstShown(), 10);
    EXPECT_EQ(f.list->ShownItemCount(), shown);

    EXPECT_NEAR(f.StartEdgeInView(f.Shown(0)), 0.0f, 0.01);

    // New RowA views: entry 10 stays at the top; the margin before it fills again.
    LoopViewItem* oldA = f.list->GetShownItemByItemIndex(11);
    f.list->OnItemPrefabChanged("RowA");
    EXPECT_NE(f.list->GetShownItemByItemIndex(11), oldA);
    EXPECT_LT(f.FirstShown(), 10);
    EXPECT_NEAR(f.StartEdgeInView(f.list->GetShownItemByItemIndex(10)), 0.0f, 0.01);
    ExpectConsistent(f);
    EXPECT_EQ(f.list->GetIndexInShownItemList(f.list->GetShownItemByItemIndex(11)), 11 - f.FirstShown());
    EXPECT_EQ(f.list->GetIndexInShownItemList(nullptr), -1);
    EXPECT_EQ(f.list->GetShownItemByIndex(f.list->ShownItemCount()), nullptr);
    EXPECT_EQ(f.list->NewListViewItem("Missing"), nullptr);
    ASSERT_NE(f.list->GetItemPrefabConfData("RowB"), nullptr);
    EXPECT_EQ(f.list->GetItemPrefabConfData("RowB")->mPadding, 10.0f);
}

TEST(LoopViewTest, DragsAreForwardedAndHoldRecycling) {
    LoopListFixture f;
    f.Run(R"(
        drags = ""
        list.mOnBeginDragAction = function() drags = drags .. "b" end
        list.mOnDragingAction = function() drags = drags .. "d" end
        list.mOnEndDragAction = function() drags = drags .. "e" end
    )");
    f.list->InitListView(1000);
    f.Fill();
    PointerEventData right;
    right.button = PointerEventData::InputButton::Right;
    f.list->OnBeginDrag(right);
    EXPECT_FALSE(f.list->IsDraging());
    PointerEventData left;
    left.position = {400, 300};
    f.list->OnBeginDrag(left);
    f.scroll->OnBeginDrag(left);
    EXPECT_TRUE(f.list->IsDraging());
    const int firstBefore = f.FirstShown();
    for (int i = 0; i < 10; ++i) {
        left.position.y += 60;
        f.scroll->OnDrag(left);
        f.list->OnDrag(left);
        f.Frame(i == 3 ? 0.0 : 0.02);  // a frame without time leaves the velocity finite
        EXPECT_TRUE(std::isfinite(f.scroll->velocity().y));
    }
    EXPECT_EQ(f.FirstShown(), firstBefore);  // nothing recycled while dragging
    f.list->OnEndDrag(left);
    f.scroll->OnEndDrag(left);
    f.Frame(0.02, 3);
    EXPECT_GT(f.FirstShown(), firstBefore);
    EXPECT_EQ(f.env->GetGlobal<std::string>("drags").value_or(""), "bdddddddddde");
}

}  // namespace
}  // namespace tessary
