/*
 * Makes the scroll enumerations, data records and components known to the class registry in one
 * pass. The platform's UI classes are registered first, then the containers with their
 * enumerations, then the list views, loop scrolling and helpers. A static flag makes later calls
 * return at once.
 */
#include "ui/scroll/ScrollRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/scroll/ContainerCell.h"
#include "ui/scroll/GridScrollContainers.h"
#include "ui/scroll/InitOnStart.h"
#include "ui/scroll/InitOnStartMulti.h"
#include "ui/scroll/ListViewLua.h"
#include "ui/scroll/ListViewLuaItem.h"
#include "ui/scroll/LoopListBank.h"
#include "ui/scroll/LoopScrollRect.h"
#include "ui/scroll/LoopScrollView.h"
#include "ui/scroll/ScrollIndexCallbackBase.h"
#include "ui/scroll/ScrollRectDiffSnap.h"
#include "ui/scroll/ScrollRectExtension.h"
#include "ui/scroll/UIListView.h"

namespace tessary {

void RegisterScrollTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that comes back here during registration returns
    // instead of registering everything twice.
    registered = true;
    // Comes before the scroll components because some of them build on platform UI classes:
    // ScrollRectExtension derives from ScrollRect.
    RegisterUIClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    // The constants run from None = 1 to ScrollDown = 5, so a stored 0 matches none of these
    // names. An enumerator added to the enum needs its own Value entry here as well.
    r.Enum<EScrollDir>("EScrollDir")
        .Value("None", EScrollDir::None)
        .Value("ScrollLeft", EScrollDir::ScrollLeft)
        .Value("ScrollRight", EScrollDir::ScrollRight)
        .Value("ScrollUp", EScrollDir::ScrollUp)
        .Value("ScrollDown", EScrollDir::ScrollDown);
    r.Enum<EDragDirection>("EDragDirection")
        .Value("None", EDragDirection::None)
        .Value("Horizontal", EDragDirection::Horizontal)
        .Value("Vertical", EDragDirection::Vertical);
    r.Enum<EVerticalLayoutDirection>("EVerticalLayoutDirection")
        .Value("TopToBottom", EVerticalLayoutDirection::TopToBottom)
        .Value("BottomToTop", EVerticalLayoutDirection::BottomToTop);
    r.Enum<EHorizontalLayoutDirection>("EHorizontalLayoutDirection")
        .Value("LeftToRight", EHorizontalLayoutDirection::LeftToRight)
        .Value("RightToLeft", EHorizontalLayoutDirection::RightToLeft);
    // A data record rather than a component: it is registered with an explicit name and its own
    // Reflect function, while the components below go through RegisterComponent.
    r.Register<CellData>("CellData", &CellData::Reflect);
    RegisterComponent<BaseScrollContainer>();
    RegisterComponent<VerticalScrollContainer>();
    RegisterComponent<HorizontalScrollContainer>();
    RegisterComponent<VerticalGridScrollContainer>();
    RegisterComponent<HorizontalGridScrollContainer>();
    RegisterComponent<ContainerCell>();
    // List views, the looping scroll rect with its cell sources and data bank, scroll helpers.
    r.Enum<ListViewDirection>("ListViewDirection")
        .Value("Horizontal", ListViewDirection::Horizontal)
        .Value("Vertical", ListViewDirection::Vertical);
    r.Register<LoopListBankData>("LoopListBankData", &LoopListBankData::Reflect);
    RegisterComponent<ListViewItem>();
    RegisterComponent<ListViewBase>();
    RegisterComponent<ListViewLuaItem>();
    RegisterComponent<ListViewLua>();
    RegisterComponent<UIListView>();
    RegisterComponent<LoopScrollView>();
    RegisterComponent<ScrollRectDiffSnap>();
    RegisterComponent<ScrollRectExtension>();
    // The base cell is registered in its own right; with its script hooks it can serve without a
    // derived class.
    RegisterComponent<ScrollIndexCallbackBase>();
    RegisterComponent<LoopListBankBase>();
    RegisterComponent<LoopListBank>();
    RegisterComponent<LoopScrollCellSource>();
    RegisterComponent<LoopScrollRect>();
    RegisterComponent<LoopScrollRectMulti>();
    RegisterComponent<InitOnStart>();
    // Nothing here discovers types, so a new scroll component has to be added to this list by
    // hand.
    RegisterComponent<InitOnStartMulti>();
}

}  // namespace tessary
