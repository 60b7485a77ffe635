/*
 * Keeps item sizes in groups, so that one size change does not force every position to be
 * recomputed. Groups before mDirtyBeginIndex have valid positions; those from it onwards wait to
 * be settled in ascending order. Size changes lower that index, and lookups or Update raise it
 * again, while the total size is kept current at once.
 */
#include "ui/looplist/ItemPosMgr.h"

namespace tessary {

void ItemPosMgr::SetItemMaxCount(int count) {
    if (count < 0) count = 0;
    itemCount_ = count;
    mDirtyBeginIndex = 0;
    mTotalSize = 0.0f;
    // With 100 items per group, 250 items give three groups, the last holding 50; 200 items give
    // two full groups.
    const int remainder = count % mItemMaxCountPerGroup;
    const int groups = count / mItemMaxCountPerGroup + (remainder > 0 ? 1 : 0);
    const int lastCount = remainder > 0 ? remainder : mItemMaxCountPerGroup;
    if (static_cast<int>(mItemSizeGroupList.size()) > groups)
        mItemSizeGroupList.erase(mItemSizeGroupList.begin() + groups, mItemSizeGroupList.end());
    mItemSizeGroupList.reserve(groups);
    for (int i = static_cast<int>(mItemSizeGroupList.size()); i < groups; ++i) {
        ItemSizeGroup& g = mItemSizeGroupList.emplace_back(i, mItemDefaultSize);
        g.Init();
    }
    for (int i = 0; i < groups; ++i) {
        // Kept groups are set as well, because a group that was last and partly filled may now be
        // full, or the reverse.
        mItemSizeGroupList[i].SetItemCount(i + 1 < groups ? mItemMaxCountPerGroup : lastCount);
        mTotalSize += mItemSizeGroupList[i].mGroupSize;
    }
}

void ItemPosMgr::SetItemSize(int itemIndex, float sizeWithPadding) {
    if (itemIndex < 0 || itemIndex >= itemCount_) return;
    const int groupIndex = itemIndex / mItemMaxCountPerGroup;
    const float change =
        mItemSizeGroupList[groupIndex].SetItemSize(itemIndex % mItemMaxCountPerGroup, sizeWithPadding);
    if (change == 0.0f) return;
    // The index only moves down here. With 100 items per group, a change to item 250 marks group 2
    // and leaves groups 0 and 1 valid.
    if (groupIndex < mDirtyBeginIndex) mDirtyBeginIndex = groupIndex;
    mTotalSize += change;
}

void ItemPosMgr::SettleGroup(int index) {
    ItemSizeGroup& g = mItemSizeGroupList[index];
    g.UpdateAllItemStartPos();
    // Relies on the previous group being settled already, hence the ascending order.
    g.mGroupStartPos = index == 0 ? 0.0f : mItemSizeGroupList[index - 1].mGroupEndPos;
    g.mGroupEndPos = g.mGroupStartPos + g.mGroupSize;
}

void ItemPosMgr::SettleUpTo(int index) {
    while (mDirtyBeginIndex <= index && mDirtyBeginIndex < groupCount()) SettleGroup(mDirtyBeginIndex++);
}

void ItemPosMgr::Update(bool updateAll) {
    int processed = 0;
    while (mDirtyBeginIndex < groupCount()) {
        SettleGroup(mDirtyBeginIndex++);
        // Spreads the work over calls: five waiting groups take three calls, of two, two and one.
        if (!updateAll && ++processed >= 2) break;
    }
}

float ItemPosMgr::GetItemPos(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= itemCount_) return 0.0f;
    const int groupIndex = itemIndex / mItemMaxCountPerGroup;
    // Settles only the groups up to the one asked for; later ones keep waiting.
    SettleUpTo(groupIndex);
    return mItemSizeGroupList[groupIndex].GetItemStartPos(itemIndex % mItemMaxCountPerGroup);
}

void ItemPosMgr::GetItemIndexAndPosAtGivenPos(float pos, int& index, float& itemPos) {
    index = 0;
    itemPos = 0.0f;
    // The search may look at any group, so all of them must be settled first.
    Update(true);
    int low = 0;
    int high = groupCount() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const ItemSizeGroup& g = mItemSizeGroupList[mid];
        // Both ends count as inside, so a position on a border fits two groups and the first one
        // probed wins. If no group fits, the results stay at 0.
        if (g.mGroupStartPos <= pos && g.mGroupEndPos >= pos) {
            const int slot = g.GetItemIndexByPos(pos - g.mGroupStartPos);
            if (slot < 0) return;
            // Slot 7 of group 2 with 100 items per group is item 207.
            index = mid * mItemMaxCountPerGroup + slot;
            itemPos = g.GetItemStartPos(slot);
            return;
        }
        if (pos > g.mGroupEndPos) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
}

}  // namespace tessary
