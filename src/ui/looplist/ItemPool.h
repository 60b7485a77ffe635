#pragma once
// ItemPool: the reusable views of one item template of a list. Recycling is two-stage: RecycleItem
// only notes the view (it stays active and in place), ClearTmpRecycledItem (end of the list's
// frame) deactivates the noted views into the pool. GetItem hands out noted views first, then
// pooled ones, last in first out, so a view recycled and fetched again in one frame never blinks.
#include <string>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

class LoopViewItem;
class RectTransform;

class ItemPool {
public:
    // Serial numbers of taken views, shared by every pool of the process (main thread only).
    static inline int mCurItemIdCount = 0;

    void Init(SceneObject* prefabObj, float padding, float startPosOffset, int createCount, RectTransform* parent);
    LoopViewItem* GetItem();
    void RecycleItem(LoopViewItem* item);
    void RecycleItemReal(LoopViewItem* item);
    void ClearTmpRecycledItem();
    void DestroyAllItem();

    const std::string& prefabName() const { return mPrefabName; }
    std::size_t pooledCount() const { return mPooledItemList.size(); }
    std::size_t tmpCount() const { return mTmpPooledItemList.size(); }

private:
    LoopViewItem* CreateItem();

    Handle<SceneObject> mPrefabObj;
    std::string mPrefabName;
    int mInitCreateCount = 1;
    float mPadding = 0.0f;
    float mStartPosOffset = 0.0f;
    Handle<RectTransform> mItemParent;
    std::vector<Handle<LoopViewItem>> mTmpPooledItemList;
    std::vector<Handle<LoopViewItem>> mPooledItemList;
};

}  // namespace tessary
