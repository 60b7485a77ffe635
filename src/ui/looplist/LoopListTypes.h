#pragma once
// The small records and enumerations of the loop list: arrangement, corner order, snap status, the
// per-template configuration and the optional tuning passed to initialisation.
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace tessary {

template <class T>
class ClassBuilder;

// The scroll axis and the edge the first entry starts at.
enum class ListItemArrangeType { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };

// The order in which a layout rectangle reports its world corners.
enum class ItemCornerEnum { LeftBottom = 0, LeftTop = 1, RightTop = 2, RightBottom = 3 };

enum class SnapStatus { NoTargetSet = 0, TargetHasSet = 1, SnapMoving = 2, SnapMoveFinish = 3 };

// One item template of a list.
struct ItemPrefabConfData {
    Handle<SceneObject> mItemPrefab;
    // Gap after each item of this template along the scroll axis.
    float mPadding = 0.0f;
    // Views created in advance when the pool is made.
    int mInitCreateCount = 0;
    // The item's coordinate on the cross axis inside the container.
    float mStartPosOffset = 0.0f;

    friend bool operator==(const ItemPrefabConfData&, const ItemPrefabConfData&) = default;
    static void Reflect(ClassBuilder<ItemPrefabConfData>& c);
};

// Tuning copied over a list's own values by InitListView.
struct LoopListViewInitParam {
    float mDistanceForRecycle0 = 300.0f;
    float mDistanceForNew0 = 200.0f;
    float mDistanceForRecycle1 = 300.0f;
    float mDistanceForNew1 = 200.0f;
    float mSmoothDumpRate = 0.3f;
    float mSnapFinishThreshold = 0.01f;
    float mSnapVecThreshold = 145.0f;
    float mItemDefaultWithPaddingSize = 20.0f;

    static LoopListViewInitParam CopyDefaultInitParam() { return {}; }
    friend bool operator==(const LoopListViewInitParam&, const LoopListViewInitParam&) = default;
    static void Reflect(ClassBuilder<LoopListViewInitParam>& c);
};

// The answer of a position lookup: the entry at a distance from the start edge and its start.
struct ItemIndexAndPos {
    int index = 0;
    float itemPos = 0.0f;
    friend bool operator==(const ItemIndexAndPos&, const ItemIndexAndPos&) = default;
    static void Reflect(ClassBuilder<ItemIndexAndPos>& c);
};

}  // namespace tessary
