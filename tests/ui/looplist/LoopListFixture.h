#pragma once
// A loop list in a headless world: an 800 x 600 overlay canvas, a 300 x 300 scroll view (its own
// rect is the viewport), a content rect, two row templates - "RowB" 70 units with padding 10 for
// every third entry, "RowA" 40 with padding 5 for the others - a CoroutineMono for the fill task,
// and a Lua environment whose scripts set the callbacks.
#include <gtest/gtest.h>

#include "boot/CoroutineMono.h"
#include "platform/scene/PersistentTaskHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/UiScreenFixture.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary::testing {

inline bool IsB(int i) { return i % 3 == 0; }
inline float SizeOf(int i) { return IsB(i) ? 70.0f : 40.0f; }
inline float PaddingOf(int i) { return IsB(i) ? 10.0f : 5.0f; }
// Start of entry i along the scroll axis.
inline float StartOf(int i) {
    float s = 0.0f;
    for (int j = 0; j < i; ++j) s += SizeOf(j) + PaddingOf(j);
    return s;
}

struct LoopListFixture : HeadlessScreen {
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    LoopView* list = nullptr;
    SceneObject* rowA = nullptr;
    SceneObject* rowB = nullptr;

    explicit LoopListFixture(ListItemArrangeType arrange = ListItemArrangeType::TopToBottom)
        : HeadlessScreen(0.05) {
        world.CreateObject("CoroutineMono")->AddComponent<CoroutineMono>();
        SceneObject* canvasObject = world.CreateObjectWith<RectTransform>("Canvas");
        canvasObject->AddComponent<Canvas>();
        Transform* canvas = canvasObject->transform();
        view = NewRect("List", canvas, {300, 300});
        content = NewRect("Content", view, {300, 300});
        scroll = view->sceneObject()->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        const bool vertical =
            arrange == ListItemArrangeType::TopToBottom || arrange == ListItemArrangeType::BottomToTop;
        rowA = NewRect("RowA", canvas, vertical ? Vector2(300, 40) : Vector2(40, 300))->sceneObject();
        rowB = NewRect("RowB", canvas, vertical ? Vector2(300, 70) : Vector2(70, 300))->sceneObject();
        list = view->sceneObject()->AddComponent<LoopView>();
        list->mArrangeType = arrange;
        list->mItemPrefabDataList = {{rowB->GetHandle(), 10.0f, 0, 0.0f}, {rowA->GetHandle(), 5.0f, 2, 0.0f}};
        EXPECT_TRUE(env->SetGlobal("list", list));
        Run(R"(
            updates = 0
            list.onGetItemByIndex = function(i) if i % 3 == 0 then return "RowB" end return "RowA" end
            list.onItemUpdate = function(t, i) updates = updates + 1 end
        )");
    }
    ~LoopListFixture() { CoroutineMono::instance.Reset(); PersistentTaskHost::Install(nullptr); }

    // Frames until the first fill task has finished.
    void Fill() {
        for (int i = 0; i < 400 && !list->ListViewInited(); ++i) Frame();
        ASSERT_TRUE(list->ListViewInited());
    }
    LoopViewItem* Shown(int i) const { return list->GetShownItemByIndex(i); }
    int FirstShown() const { return Shown(0)->mItemIndex; }
    int LastShown() const { return Shown(list->ShownItemCount() - 1)->mItemIndex; }
    // Main-axis coordinate of a view's start edge in the viewport's space.
    float StartEdgeInView(LoopViewItem* item) {
        switch (list->mArrangeType) {
            case ListItemArrangeType::TopToBottom:
                return list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftTop).y;
            case ListItemArrangeType::BottomToTop:
                return list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftBottom).y;
            case ListItemArrangeType::LeftToRight:
                return list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftBottom).x;
            case ListItemArrangeType::RightToLeft:
                return list->GetItemCornerPosInViewPort(item, ItemCornerEnum::RightTop).x;
        }
        return 0.0f;
    }
};

}  // namespace tessary::testing
