// [looplist] The position table (groups of 100 entries, lazy start positions) and the item pools.
#include <gtest/gtest.h>

#include "LoopListFixture.h"
#include "ui/looplist/ItemPool.h"
#include "ui/looplist/ItemPosMgr.h"

namespace tessary {
namespace {

// Checks the table that maps entries to start positions, and the pool that hands out row views.
// The table stores sizes in groups of 100 and settles start positions lazily, so the tests change
// counts and sizes first and then compare totals, starts and reverse lookups with sums worked out
// by hand. The pool test follows two views through creation, recycling, the end-of-frame clearing
// and reuse, an order that decides whether a view is still active.
TEST(ItemPosMgrTest, GroupsFollowTheCount) {
    struct Case {
        int count;
        int groups;
        int lastInUse;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{250, 3, 50}, Case{300, 3, 100}, Case{301, 4, 1}}) {
        ItemPosMgr table(20.0f);
        // Starting from ten groups makes each case shrink the table, so surplus groups must really
        // be dropped. A count of 300 has to give three full groups, not a fourth empty one.
        table.SetItemMaxCount(1000);
        table.SetItemMaxCount(c.count);
        ASSERT_EQ(table.groupCount(), c.groups) << c.count;
        if (c.groups > 0) {
            EXPECT_EQ(table.group(c.groups - 1).mItemCount, c.lastInUse) << c.count;
        }
        EXPECT_EQ(table.mTotalSize, 20.0f * static_cast<float>(c.count)) << c.count;
    }
}

TEST(ItemPosMgrTest, SizesMoveLaterStartsAndLookupsFindEntries) {
    ItemPosMgr table(20.0f);
    table.SetItemMaxCount(10);
    EXPECT_EQ(table.mTotalSize, 200.0f);
    // Entry 3 grows from 20 to 50, so the total rises by 30 and later starts shift by 30: entry 9
    // moves from 180 to 210, while entry 3 itself stays at 60.
    table.SetItemSize(3, 50.0f);
    EXPECT_EQ(table.mTotalSize, 230.0f);
    EXPECT_EQ(table.GetItemPos(3), 60.0f);
    EXPECT_EQ(table.GetItemPos(4), 110.0f);
    EXPECT_EQ(table.GetItemPos(9), 210.0f);
    // Out of range: ignored, and start 0.
    table.SetItemSize(10, 500.0f);
    table.SetItemSize(-1, 500.0f);
    EXPECT_EQ(table.mTotalSize, 230.0f);
    EXPECT_EQ(table.GetItemPos(10), 0.0f);
    EXPECT_EQ(table.GetItemPos(-5), 0.0f);

    int index = -1;
    float pos = -1;
    // Entry 3 covers 60 to 110, so 75 lies inside it and the lookup returns its start, not the
    // position asked for.
    table.GetItemIndexAndPosAtGivenPos(75.0f, index, pos);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(pos, 60.0f);
    table.GetItemIndexAndPosAtGivenPos(5000.0f, index, pos);  // beyond the end
    EXPECT_EQ(index, 0);
    EXPECT_EQ(pos, 0.0f);
}

TEST(ItemPosMgrTest, ManyGroupsSettleLazilyAndRememberSizesBeyondTheCount) {
    ItemPosMgr table(10.0f);
    table.SetItemMaxCount(1000);
    table.SetItemSize(0, 30.0f);
    table.Update(false);  // at most two groups per call
    EXPECT_EQ(table.mDirtyBeginIndex, 2);
    // Update has settled groups 0 and 1 only, yet the answer for the last group must already be
    // right: 999 entries of 10, plus the 20 by which entry 0 grew.
    EXPECT_EQ(table.GetItemPos(999), 20.0f + 9990.0f);
    int index = 0;
    float pos = 0;
    table.GetItemIndexAndPosAtGivenPos(5025.0f, index, pos);
    EXPECT_EQ(index, 500);
    EXPECT_EQ(pos, 5020.0f);

    // Shrinking keeps the sizes of the last group's unused slots; growing again brings them back.
    table.SetItemMaxCount(150);
    // Entry 140 is slot 40 of group 1. With a count of 120 that group survives with 20 slots in
    // use, so the extra 100 leaves the total but stays stored, and returns when the count is 150
    // again.
    table.SetItemSize(140, 110.0f);
    table.SetItemMaxCount(120);
    EXPECT_EQ(table.mTotalSize, 20.0f + 1200.0f);
    table.SetItemMaxCount(150);
    EXPECT_EQ(table.mTotalSize, 20.0f + 1500.0f + 100.0f);
    EXPECT_EQ(table.GetItemPos(141), 20.0f + 1410.0f + 100.0f);
}

TEST(ItemPoolTest, HandsOutRecycledViewsFirstAndDeactivatesThemAtTheEnd) {
    testing::LoopListFixture f;
    ItemPool pool;
    pool.Init(f.rowA, 5.0f, 7.0f, 0, f.content);
    EXPECT_FALSE(f.rowA->activeSelf());
    EXPECT_EQ(pool.pooledCount(), 0u);
    LoopViewItem* a = pool.GetItem();  // created although nothing was made in advance
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->sceneObject()->activeSelf());
    EXPECT_EQ(a->mPadding, 5.0f);
    EXPECT_EQ(a->mStartPosOffset, 7.0f);
    EXPECT_EQ(a->mItemPrefabName, "RowA");
    LoopViewItem* b = pool.GetItem();
    EXPECT_GT(b->mItemId, a->mItemId);

    // Recycling has two stages. A view first waits in a temporary list, still active, so that
    // reuse within the same frame needs no switching off and on; ClearTmpRecycledItem then
    // deactivates what is left.
    pool.RecycleItem(a);
    pool.RecycleItem(b);
    EXPECT_TRUE(a->sceneObject()->activeSelf());  // still shown until the end of the frame
    EXPECT_EQ(pool.GetItem(), b);                 // last in, first out
    pool.ClearTmpRecycledItem();
    EXPECT_FALSE(a->sceneObject()->activeSelf());
    EXPECT_EQ(pool.GetItem(), a);
    EXPECT_TRUE(a->sceneObject()->activeSelf());

    // The pool is emptied while a is still in the temporary stage, without a clearing step in
    // between.
    pool.RecycleItem(a);
    pool.DestroyAllItem();
    EXPECT_EQ(pool.pooledCount(), 0u);
}

}  // namespace
}  // namespace tessary
