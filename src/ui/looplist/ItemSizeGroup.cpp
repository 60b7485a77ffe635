/*
 * Holds the arithmetic of one block of the position table: slot sizes, their sum and the start
 * offsets derived from them. SetItemSize adjusts the sum at once but only lowers mDirtyBeginIndex;
 * UpdateAllItemStartPos must run before GetItemIndexByPos, whose binary search reads the stored
 * starts.
 */
#include "ui/looplist/ItemSizeGroup.h"

#include <algorithm>
#include <iterator>

namespace tessary {

ItemSizeGroup::ItemSizeGroup(int groupIndex, float itemDefaultSize)
    : mGroupIndex(groupIndex), mItemDefaultSize(itemDefaultSize) {}

void ItemSizeGroup::Init() {
    if (mItemDefaultSize != 0.0f) std::fill(std::begin(mItemSizeArray), std::end(mItemSizeArray), mItemDefaultSize);
    mItemStartPosArray[0] = 0.0f;
    mItemCount = kItemMaxCount;
    mGroupSize = mItemDefaultSize * static_cast<float>(kItemMaxCount);
    mDirtyBeginIndex = mItemDefaultSize != 0.0f ? 0 : kItemMaxCount;
}

float ItemSizeGroup::SetItemSize(int slot, float size) {
    const float old = mItemSizeArray[slot];
    if (old == size) return 0.0f;
    mItemSizeArray[slot] = size;
    if (slot < mDirtyBeginIndex) mDirtyBeginIndex = slot;
    const float change = size - old;
    mGroupSize += change;
    return change;
}

void ItemSizeGroup::SetItemCount(int count) {
    if (mItemCount == count) return;
    mItemCount = count;
    RecalcGroupSize();
}

void ItemSizeGroup::RecalcGroupSize() {
    mGroupSize = 0.0f;
    for (int i = 0; i < mItemCount; ++i) mGroupSize += mItemSizeArray[i];
}

int ItemSizeGroup::GetItemIndexByPos(float posInGroup) const {
    int low = 0;
    int high = mItemCount - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const float start = mItemStartPosArray[mid];
        const float end = start + mItemSizeArray[mid];
        // Both ends count, so on a shared border the slot probed first wins: with two slots of
        // size 10, position 10 gives slot 0.
        if (start <= posInGroup && end >= posInGroup) return mid;
        if (posInGroup > end) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return -1;
}

void ItemSizeGroup::UpdateAllItemStartPos() {
    // Slot 0 stays at 0, and each later start builds on the one before it: sizes 10, 20, 30 give
    // starts 0, 10, 30.
    for (int k = std::max(1, mDirtyBeginIndex); k < mItemCount; ++k) {
        mItemStartPosArray[k] = mItemStartPosArray[k - 1] + mItemSizeArray[k - 1];
    }
    mDirtyBeginIndex = mItemCount;
}

}  // namespace tessary
