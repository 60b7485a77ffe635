// [looplist] Snapping: the nearest item to the snap line is tracked, and once the scroll view has
// slowed down the list glides it onto the line, from either side; the scroll-bar press listener.
#include <gtest/gtest.h>

#include <cmath>

#include "LoopListFixture.h"
#include "platform/events/PointerEventData.h"
#include "platform/ui/Scrollbar.h"
#include "ui/looplist/ClickEventListener.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {
namespace {

using testing::LoopListFixture;

// Centre of an item minus the viewport's centre line (vertical list, viewport y in -300..0).
float CentreOffset(LoopListFixture& f, LoopViewItem* item) {
    // The viewport's centre line is at y = -150. An item of size 40 whose top is at -130 has its
    // centre at -150 and gives 0; a positive result means the item sits above the line.
    const float top = f.list->GetItemCornerPosInViewPort(item, ItemCornerEnum::LeftTop).y;
    return top - item->ItemSize() / 2 + 150.0f;
}

// A list with snapping on, both snap pivots centred and Lua callbacks that record finished glides
// and changes of the nearest item. The settings come before InitListView. The list starts at entry
// 50, so there is content on both sides to move into.
struct SnapFixture : LoopListFixture {
    SnapFixture() {
        list->mItemSnapEnable = true;
        list->mViewPortSnapPivot = {0.5f, 0.5f};
        list->mItemSnapPivot = {0.5f, 0.5f};
        Run(R"(
            finished, nearest = {}, {}
            list.mOnSnapItemFinished = function(l, item) finished[#finished + 1] = item.ItemIndex end
            list.mOnSnapNearestChanged = function(l, item) nearest[#nearest + 1] = item.ItemIndex end
        )");
        list->InitListView(200);
        Fill();
        list->MovePanelToItemIndex(50, 0, false);
        list->ClearSnapData();
    }
    // Moves the content by delta (no velocity), then lets the glide run to its end.
    void SettleFrom(float delta) {
        Vector3 p = content->localPosition();
        p.y += delta;
        content->SetLocalPosition(p);
        // A glide starts only when scrolling is slow, so leftover velocity is removed. Clearing
        // the snap data also drops the SnapMoveFinish of an earlier call, which would otherwise
        // end the loop below before its first frame.
        scroll->StopMovement();
        list->ClearSnapData();
        for (int i = 0; i < 300 && list->snapData().mSnapStatus != SnapStatus::SnapMoveFinish; ++i) Frame(0.02);
        // A failed ASSERT leaves only this function, not the calling test, which is why the
        // callers check their item again.
        ASSERT_EQ(list->snapData().mSnapStatus, SnapStatus::SnapMoveFinish);
    }
};

TEST(LoopViewSnapTest, GlidesTheNearestItemOntoTheLineFromBothSides) {
    SnapFixture f;
    // Both signs are used so that the glide has to run upwards as well as downwards. Each offset
    // is applied from where the previous glide came to rest.
    for (const float delta : {-17.0f, 13.0f, 31.0f, -29.0f}) {
        f.SettleFrom(delta);
        LoopViewItem* item = f.list->GetShownItemByItemIndex(f.list->CurSnapNearestItemIndex());
        ASSERT_NE(item, nullptr) << delta;
        EXPECT_NEAR(CentreOffset(f, item), 0.0f, 0.02) << delta;
        // Every other shown item is farther from the line.
        for (int i = 0; i < f.list->ShownItemCount(); ++i) {
            if (f.Shown(i) != item) {
                EXPECT_GT(std::abs(CentreOffset(f, f.Shown(i))), 1.0f);
            }
        }
    }
    const auto finished = f.env->GetGlobal<std::vector<int>>("finished").value_or(std::vector<int>{});
    // One finish per SettleFrom call: the callback must not fire again while the list rests on the
    // line.
    EXPECT_EQ(finished.size(), 4u);
    EXPECT_FALSE(f.env->GetGlobal<std::vector<int>>("nearest").value_or(std::vector<int>{}).empty());
}

TEST(LoopViewSnapTest, WaitsForSlowScrollingAndFinishesImmediatelyByTheTargetDistance) {
    SnapFixture f;
    // Too fast: no glide starts.
    f.scroll->SetInertia(false);
    Vector3 p = f.content->localPosition();
    p.y += 20;
    f.content->SetLocalPosition(p);
    f.list->ClearSnapData();
    f.scroll->SetVelocity({0, 145});
    // At this speed the call must not force a snap: the status stays as ClearSnapData left it and
    // the content is not pulled to the line.
    f.list->FinishSnapImmediately();
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::NoTargetSet);
    f.scroll->SetVelocity({0, 0});
    f.Frame(0.02);  // the glide starts and takes a first step
    ASSERT_EQ(f.list->snapData().mSnapStatus, SnapStatus::SnapMoving);
    // The target is the whole glide distance and the current value is the part already covered.
    // Finishing must move the content by the difference only: with a target of 20 and 6 travelled,
    // by 14. The values are read first because finishing changes them.
    const float target = f.list->snapData().mTargetSnapVal;
    const float travelled = f.list->snapData().mCurSnapVal;
    const float y = f.content->localPosition().y;
    f.list->FinishSnapImmediately();
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::SnapMoveFinish);
    EXPECT_NEAR(f.content->localPosition().y, y + (target - travelled), 1e-3);
    // Cutting the glide short still reports the finish, and reports it once.
    EXPECT_EQ(f.env->GetGlobal<std::vector<int>>("finished").value_or(std::vector<int>{}).size(), 1u);
}

TEST(LoopViewSnapTest, HoldingTheScrollBarOrDraggingStopsTheGlide) {
    LoopListFixture f;
    SceneObject* barObject = f.NewRect("Bar", f.view->parent(), {20, 300})->sceneObject();
    Scrollbar* bar = barObject->AddComponent<Scrollbar>();
    f.scroll->SetVerticalScrollbar(bar);
    f.list->mItemSnapEnable = true;
    f.list->InitListView(200);
    f.Fill();
    ClickEventListener* listener = f.list->scrollBarClickEventListener();
    ASSERT_NE(listener, nullptr);
    // Get returns the listener already on the object instead of adding a second one, so the
    // presses sent below reach the one the list watches.
    EXPECT_EQ(ClickEventListener::Get(barObject), listener);
    PointerEventData press;
    listener->OnPointerDown(press);
    EXPECT_TRUE(listener->IsPressd());
    Vector3 p = f.content->localPosition();
    // The content is moved well away from its resting place, so a glide would be due; for five
    // frames the held bar alone keeps it from starting. After the release a single frame is
    // enough.
    p.y += 517;
    f.content->SetLocalPosition(p);
    f.Frame(0.02, 5);
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::NoTargetSet);
    listener->OnPointerUp(press);
    EXPECT_FALSE(listener->IsPressd());
    f.Frame(0.02);
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::SnapMoving);

    PointerEventData drag;
    // Beginning a drag drops the glide that is under way, and the frames that follow must not
    // start a new one while the drag lasts.
    f.list->OnBeginDrag(drag);
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::NoTargetSet);
    f.Frame(0.02, 3);
    EXPECT_EQ(f.list->snapData().mSnapStatus, SnapStatus::NoTargetSet);
}

TEST(ClickEventListenerTest, ClicksDoubleClicksPressAndRelease) {
    LoopListFixture f;
    ClickEventListener* l = ClickEventListener::Get(f.rowA);
    std::string calls;
    l->SetClickEventHandler([&](SceneObject* o) { calls += "c" + o->name(); });
    l->SetDoubleClickEventHandler([&](SceneObject*) { calls += "2"; });
    l->SetPointerDownHandler([&](SceneObject*) { calls += "d"; });
    PointerEventData e;
    e.clickCount = 1;
    l->OnPointerDown(e);
    l->OnPointerUp(e);  // no up handler: skipped
    l->OnPointerClick(e);
    e.clickCount = 2;
    l->OnPointerClick(e);
    // Expected order: d for the press, nothing for the release, c with the object's name for the
    // single click, 2 for the double click. A click count of 2 calls only the double-click
    // handler, or a second c would appear.
    EXPECT_EQ(calls, "dcRowA2");
    EXPECT_EQ(ClickEventListener::Get(nullptr), nullptr);
}

}  // namespace
}  // namespace tessary
