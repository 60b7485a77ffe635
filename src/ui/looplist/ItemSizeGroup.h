#pragma once
// ItemSizeGroup: one block of 100 entries of a list's position table. Sizes include the entry's
// padding; start positions are relative to the group's start and recomputed lazily from the first
// stale slot (mDirtyBeginIndex) on.
namespace tessary {

class ItemSizeGroup {
public:
    static constexpr int kItemMaxCount = 100;

    ItemSizeGroup(int groupIndex, float itemDefaultSize);
    // Every slot at the default size, all 100 in use.
    void Init();

    // Stores a slot's size; returns the change of the group's size (0 when unchanged).
    float SetItemSize(int slot, float size);
    // The number of slots in use; recomputes the group's size when it changes (sizes of slots
    // beyond the count stay stored).
    void SetItemCount(int count);
    float GetItemStartPos(int slot) const { return mGroupStartPos + mItemStartPosArray[slot]; }
    // The slot in use whose [start, start + size] holds posInGroup, or -1.
    int GetItemIndexByPos(float posInGroup) const;
    void UpdateAllItemStartPos();
    void RecalcGroupSize();
    bool IsDirty() const { return mDirtyBeginIndex < mItemCount; }

    float mItemSizeArray[kItemMaxCount] = {};
    float mItemStartPosArray[kItemMaxCount] = {};
    int mItemCount = 0;
    int mDirtyBeginIndex = kItemMaxCount;
    float mGroupSize = 0.0f;
    float mGroupStartPos = 0.0f;
    float mGroupEndPos = 0.0f;
    int mGroupIndex = 0;
    float mItemDefaultSize = 0.0f;
};

}  // namespace tessary
