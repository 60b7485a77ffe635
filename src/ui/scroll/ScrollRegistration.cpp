#include "ui/scroll/ScrollRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "platform/ui/UIRegistration.h"
#include "ui/scroll/ContainerCell.h"
#include "ui/scroll/GridScrollContainers.h"

namespace tessary {

void RegisterScrollTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterUIClasses();
    ClassRegistry& r = ClassRegistry::Instance();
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
    r.Register<CellData>("CellData", &CellData::Reflect);
    RegisterComponent<BaseScrollContainer>();
    RegisterComponent<VerticalScrollContainer>();
    RegisterComponent<HorizontalScrollContainer>();
    RegisterComponent<VerticalGridScrollContainer>();
    RegisterComponent<HorizontalGridScrollContainer>();
    RegisterComponent<ContainerCell>();
}

}  // namespace tessary
