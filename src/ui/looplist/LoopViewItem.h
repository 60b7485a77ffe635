#pragma once
// LoopViewItem: the component on every item view of a loop list - which entry it shows, which pool
// it belongs to, its padding and cross-axis offset, its snap distance, and free slots for scripts.
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaTable.h"
#include "ui/looplist/LoopListTypes.h"

namespace tessary {

class LoopView;
class RectTransform;

class LoopViewItem : public Behaviour {
    TESSARY_COMPONENT(LoopViewItem, Behaviour)

public:
    static void Reflect(ClassBuilder<LoopViewItem>& c);

    // The view's layout rectangle (looked up once).
    RectTransform* CachedRectTransform();
    LoopView* ParentListView() const;

    // Height in a vertical list, width in a horizontal one (0 without an owning list).
    float ItemSize();
    float ItemSizeWithPadding() { return ItemSize() + mPadding; }
    // Edges from the local position in the container; 0 for an arrangement off that axis.
    float TopY();
    float BottomY();
    float LeftX();
    float RightX();

    int mItemIndex = -1;
    int mItemId = -1;
    int mCreateIndex = -1;
    Handle<LoopView> mParentListView;
    bool mIsInitHandlerCalled = false;
    std::string mItemPrefabName;
    Handle<RectTransform> mCachedRectTransform;
    float mPadding = 0.0f;
    float mDistanceWithViewPortSnapCenter = 0.0f;
    int mItemCreatedCheckFrameCount = 0;
    float mStartPosOffset = 0.0f;
    LuaTable mUserObjectData;
    int mUserIntData1 = 0;
    int mUserIntData2 = 0;
    std::string mUserStringData1;
    std::string mUserStringData2;

private:
    ListItemArrangeType Arrangement() const;
};

}  // namespace tessary
