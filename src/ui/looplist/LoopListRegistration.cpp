/*
 * Makes the loop list's enumerations, records and components known to the class registry under
 * their text names. RegisterLoopListTypes runs RegisterUIClasses first, then adds the
 * enumerations, the records with their Reflect functions, and the components. A static flag turns
 * later calls into no-ops.
 */
#include "ui/looplist/LoopListRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/looplist/ClickEventListener.h"
#include "ui/looplist/LoopListTypes.h"
#include "ui/looplist/LoopView.h"
#include "ui/looplist/LoopViewItem.h"

namespace tessary {

void RegisterLoopListTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call made during registration returns at once
    // instead of registering twice.
    registered = true;
    RegisterUIClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    r.Enum<ListItemArrangeType>("ListItemArrangeType")
        .Value("TopToBottom", ListItemArrangeType::TopToBottom)
        .Value("BottomToTop", ListItemArrangeType::BottomToTop)
        .Value("LeftToRight", ListItemArrangeType::LeftToRight)
        .Value("RightToLeft", ListItemArrangeType::RightToLeft)
        .Doc("scroll axis and start edge of a loop list");
    // The values double as indices into the world corner array in LoopView::CornerInViewPort, so
    // the enumeration must keep the order in which GetWorldCorners fills it.
    r.Enum<ItemCornerEnum>("ItemCornerEnum")
        .Value("LeftBottom", ItemCornerEnum::LeftBottom)
        .Value("LeftTop", ItemCornerEnum::LeftTop)
        .Value("RightTop", ItemCornerEnum::RightTop)
        .Value("RightBottom", ItemCornerEnum::RightBottom)
        .Doc("the order of a layout rectangle's world corners");
    r.Enum<SnapStatus>("SnapStatus")
        .Value("NoTargetSet", SnapStatus::NoTargetSet)
        .Value("TargetHasSet", SnapStatus::TargetHasSet)
        .Value("SnapMoving", SnapStatus::SnapMoving)
        .Value("SnapMoveFinish", SnapStatus::SnapMoveFinish);
    r.Register<ItemPrefabConfData>("ItemPrefabConfData", &ItemPrefabConfData::Reflect);
    r.Register<LoopListViewInitParam>("LoopListViewInitParam", &LoopListViewInitParam::Reflect);
    r.Register<ItemIndexAndPos>("ItemIndexAndPos", &ItemIndexAndPos::Reflect);
    RegisterComponent<LoopViewItem>();
    RegisterComponent<ClickEventListener>();
    RegisterComponent<LoopView>();
}

}  // namespace tessary
