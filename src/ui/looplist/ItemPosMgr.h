#pragma once
// ItemPosMgr: the position table of a list - the size (with padding) of every entry, so the list
// knows each entry's start and the total length without having every view alive.
//
//   entry i  ->  group i / 100, slot i % 100
//   groups:  [ g0: start 0 .. end ][ g1: start = g0.end .. ][ g2 ... ]      mDirtyBeginIndex: first
//   group whose span is stale; inside a group, its own mDirtyBeginIndex: first stale slot start.
//
// Size changes only lower the dirty marks; spans are settled lazily: Update(false) (once per frame)
// settles at most two groups, an entry's start settles the groups up to its own, and a lookup by
// position settles everything first. So a frame of steady scrolling costs O(1) here and a lookup
// O(log n) once settled.
#include <limits>
#include <vector>

#include "ui/looplist/ItemSizeGroup.h"

namespace tessary {

class ItemPosMgr {
public:
    static constexpr int mItemMaxCountPerGroup = ItemSizeGroup::kItemMaxCount;

    explicit ItemPosMgr(float itemDefaultSize) : mItemDefaultSize(itemDefaultSize) {}

    void SetItemMaxCount(int count);
    // Entries outside the table are ignored.
    void SetItemSize(int itemIndex, float sizeWithPadding);
    // The start of an entry; 0 for an entry outside the table.
    float GetItemPos(int itemIndex);
    // The entry whose [start, start + size] holds pos; index and itemPos stay 0 when none does.
    void GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos);
    void Update(bool updateAll);

    int itemCount() const { return itemCount_; }
    int groupCount() const { return static_cast<int>(mItemSizeGroupList.size()); }
    const ItemSizeGroup& group(int index) const { return mItemSizeGroupList[index]; }

    std::vector<ItemSizeGroup> mItemSizeGroupList;
    int mDirtyBeginIndex = std::numeric_limits<int>::max();
    float mTotalSize = 0.0f;
    float mItemDefaultSize = 0.0f;

private:
    void SettleGroup(int index);
    void SettleUpTo(int index);

    int itemCount_ = 0;
};

}  // namespace tessary
