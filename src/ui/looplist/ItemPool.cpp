/*
 * Creates, hands out and takes back the views of one template. A view moves from CreateItem or a
 * list to the caller, then to the noted list, and from there to the pooled list, where it is
 * inactive. The pool keeps no record of views that are handed out, so the caller has to return
 * them.
 */
#include "ui/looplist/ItemPool.h"

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {

void ItemPool::Init(SceneObject* prefabObj, float padding, float startPosOffset, int createCount,
                    RectTransform* parent) {
    mPrefabObj = prefabObj;
    mPrefabName = prefabObj ? prefabObj->name() : std::string();
    mInitCreateCount = createCount;
    mPadding = padding;
    mStartPosOffset = startPosOffset;
    mItemParent = parent;
    // Without a template the pool stays empty and GetItem returns null.
    if (!prefabObj) return;
    // The template itself is hidden, which is why CreateItem activates each copy.
    prefabObj->SetActive(false);
    for (int i = 0; i < mInitCreateCount; ++i) {
        if (LoopViewItem* item = CreateItem()) RecycleItemReal(item);
    }
}

LoopViewItem* ItemPool::CreateItem() {
    SceneObject* prefab = mPrefabObj.TryGet();
    if (!prefab) return nullptr;
    // The template may live elsewhere (a loaded template asset): the view is made in its parent's world.
    RectTransform* parent = mItemParent.TryGet();
    World* world = parent ? parent->sceneObject()->world() : prefab->world();
    SceneObject* go = world->Instantiate(*prefab, parent, false);
    if (!go) return nullptr;
    go->SetName(mPrefabName);
    go->SetActive(true);
    Transform* t = go->transform();
    // The template's own scale, position and rotation are not carried over to the view.
    t->SetLocalScale(Vector3::one());
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
    LoopViewItem* item = go->GetComponent<LoopViewItem>();
    if (!item) item = go->AddComponent<LoopViewItem>();
    item->mItemPrefabName = mPrefabName;
    item->mStartPosOffset = mStartPosOffset;
    return item;
}

LoopViewItem* ItemPool::GetItem() {
    // Counted even when no view can be made, so ids rise but may have gaps. A view that is taken
    // again gets a new id.
    ++mCurItemIdCount;
    LoopViewItem* item = nullptr;
    // Handles whose view has been destroyed are dropped until a live one turns up. Noted views are
    // still active, so only the pooled ones below need activating.
    while (!item && !mTmpPooledItemList.empty()) {
        item = mTmpPooledItemList.back().TryGet();
        mTmpPooledItemList.pop_back();
    }
    while (!item && !mPooledItemList.empty()) {
        item = mPooledItemList.back().TryGet();
        mPooledItemList.pop_back();
        if (item) item->sceneObject()->SetActive(true);
    }
    if (!item) item = CreateItem();
    if (!item) return nullptr;
    // Padding and id are written on every take, while the start offset is set only at creation.
    item->mPadding = mPadding;
    item->mItemId = mCurItemIdCount;
    return item;
}

void ItemPool::RecycleItem(LoopViewItem* item) {
    if (item) mTmpPooledItemList.emplace_back(item);
}

void ItemPool::RecycleItemReal(LoopViewItem* item) {
    if (!item) return;
    item->sceneObject()->SetActive(false);
    mPooledItemList.emplace_back(item);
}

void ItemPool::ClearTmpRecycledItem() {
    for (const Handle<LoopViewItem>& h : mTmpPooledItemList) {
        if (LoopViewItem* item = h.TryGet()) RecycleItemReal(item);
    }
    mTmpPooledItemList.clear();
}

void ItemPool::DestroyAllItem() {
    // Moves the noted views into the pool first, so the one loop below reaches both kinds. Views
    // still handed out are not destroyed.
    ClearTmpRecycledItem();
    for (const Handle<LoopViewItem>& h : mPooledItemList) {
        if (LoopViewItem* item = h.TryGet()) item->sceneObject()->world()->DestroyImmediate(item->sceneObject());
    }
    mPooledItemList.clear();
}

}  // namespace tessary
