// What scripts, scene files and cloning see of the scroll containers and their cells.
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "ui/scroll/BaseScrollContainer.h"
#include "ui/scroll/ContainerCell.h"
#include "ui/scroll/GridScrollContainers.h"
#include "ui/scroll/LinearScrollContainers.h"

namespace tessary {

// The strings are the names seen from outside. Renaming a C++ member leaves them valid, while
// changing a string breaks each script that uses it. All fields here are registered with
// kUsageScript.
void CellData::Reflect(ClassBuilder<CellData>& c) {
    c.Doc("One cell of a scroll container: template, size and laid-out place.");
    c.Field("CellIndex", &CellData::CellIndex, kUsageScript);
    c.Field("CellPrefabIndex", &CellData::CellPrefabIndex, kUsageScript);
    c.Field("mCellSize", &CellData::mCellSize, kUsageScript);
    c.Field("mRectPos", &CellData::mRectPos, kUsageScript);
    c.Field("mRectAbsPos", &CellData::mRectAbsPos, kUsageScript);
    c.Field("CellRect", &CellData::CellRect, kUsageScript);
    c.Field("AnchorMin", &CellData::AnchorMin, kUsageScript);
    c.Field("AnchorMax", &CellData::AnchorMax, kUsageScript);
    c.Field("Pivot", &CellData::Pivot, kUsageScript);
    // The way to resize a cell from a script: mCellSize is bound as a plain member, so writing to
    // it runs no layout.
    c.Method("changeSize", &CellData::changeSize).Args({"size"}).Doc("resizes the cell and re-lays out its owner");
    c.Method("getSize", &CellData::getSize);
    c.Method("getPos", &CellData::getPos);
    c.Method("getAbsPos", &CellData::getAbsPos);
    c.Method("isVisible", &CellData::isVisible).Doc("whether the cell overlaps the visible window");
    // The object exists only while the cell is visible, so a script should ask for it when needed
    // and expect nil instead of keeping it.
    c.Method("getCellGO", &CellData::getCellGO).Doc("the live scene object, nil while hidden");
}

// Registers the shared surface of the containers. Methods that need all their arguments are bound
// directly; those with optional ones are bound through small lambdas, one per argument count under
// the same name, that fill in what the caller left out. A new optional parameter in C++ therefore
// needs its own form here.
void BaseScrollContainer::Reflect(ClassBuilder<BaseScrollContainer>& c) {
    using B = BaseScrollContainer;
    c.Doc("A virtualised list of cells laid out once; cell objects exist only while visible.");
    c.Field("IsAllowedScroll", &B::IsAllowedScroll);
    c.Field("IsAllowedInsideScroll", &B::IsAllowedInsideScroll);
    c.Field("IsAutoScrollInteruptable", &B::IsAutoScrollInteruptable);
    c.Field("BeginOffset", &B::BeginOffset);
    c.Field("CellSpace", &B::CellSpace);
    // Scripts and scene files look fields up by these exact strings, so the spelling must stay
    // even if the C++ member is renamed.
    c.Field("CorrectCellPostionSwitch", &B::CorrectCellPostionSwitch);
    c.Field("CorrectVelocityThredHold", &B::CorrectVelocityThredHold);
    c.Field("CorrectCellTime", &B::CorrectCellTime);
    c.Field("EventBubbleContainerParent", &B::EventBubbleContainerParent);
    c.Field("SourcePrefabList", &B::SourcePrefabList);
    c.Field("EaseType", &B::EaseType);
    // The fields from here to mMaskRect carry kUsageScript, unlike the settings above, which use
    // the default usage of Field.
    c.Field("CurrentScrollIndexValue", &B::CurrentScrollIndexValue, kUsageScript);
    c.Field("CurrentMoveToCellIndex", &B::CurrentMoveToCellIndex, kUsageScript);
    c.Field("mMaskRect", &B::mMaskRect, kUsageScript);
    // The names in Args follow the parameter order of the bound method and must be kept in step
    // with it. All four callbacks are bound in one call and unbound together.
    c.Method("bindContainerCallBack", &B::bindContainerCallBack).Args({"onshow", "onhide", "onvisiblescroll", "onmoveto"});
    c.Method("unbindContainerCallBack", &B::unbindContainerCallBack);
    // The plus sign turns the lambda into a plain function pointer, which works only while it
    // captures nothing. An omitted position becomes nullopt, so the container can tell it from a
    // given position of zero.
    c.Method("setCellDatasByCellCount", +[](B& b, int count) { b.setCellDatasByCellCount(count, std::nullopt); })
        .Args({"count"});
    c.Method("setCellDatasByCellCount", +[](B& b, int count, Vector2 pos) { b.setCellDatasByCellCount(count, pos); })
        .Args({"count", "normalizedPosition"});
    // Sizes and position can be left out only from the end: there is no form with a position but
    // no sizes, so a script that wants to set the position must pass the sizes too.
    c.Method("setCellDatasByDataList", +[](B& b, std::vector<int> indexes) {
        b.setCellDatasByDataList(indexes, std::nullopt, std::nullopt);
    }).Args({"templateIndexes"});
    c.Method("setCellDatasByDataList", +[](B& b, std::vector<int> indexes, std::vector<Vector2> sizes) {
        b.setCellDatasByDataList(indexes, sizes, std::nullopt);
    }).Args({"templateIndexes", "sizes"});
    // The vectors arrive by value, as copies owned by the lambda, and convert to the optional
    // parameters of the C++ method.
    c.Method("setCellDatasByDataList", +[](B& b, std::vector<int> indexes, std::vector<Vector2> sizes, Vector2 pos) {
        b.setCellDatasByDataList(indexes, sizes, pos);
    }).Args({"templateIndexes", "sizes", "normalizedPosition"});
    // The list is moved on into the container, as the lambda has no further use for its own copy.
    c.Method("setCellDatas", +[](B& b, CellDataList cells) { b.setCellDatas(std::move(cells), std::nullopt); })
        .Args({"cells"});
    c.Method("setCellDatas", +[](B& b, CellDataList cells, Vector2 pos) { b.setCellDatas(std::move(cells), pos); })
        .Args({"cells", "normalizedPosition"});
    // The cell is returned to the script; it joins the container only through a call such as
    // addCellDataToEnd or setCellDatas. Without a size, nullopt is passed on.
    c.Method("createNormalCellData", +[](B& b, int index) { return b.createNormalCellData(index, std::nullopt); })
        .Args({"templateIndex"});
    c.Method("createNormalCellData", +[](B& b, int index, Vector2 size) { return b.createNormalCellData(index, size); })
        .Args({"templateIndex", "size"});
    // A script that rebuilds the list can keep the returned position and pass it to a set method
    // as normalizedPosition.
    c.Method("clearCellDatas", &B::clearCellDatas).Doc("removes all cells; gives the scroll position before");
    c.Method("addCellDataWithIndex", &B::addCellDataWithIndex).Args({"cell", "index"});
    c.Method("addCellDataListWithIndex", &B::addCellDataListWithIndex).Args({"cells", "index"});
    c.Method("addCellDataToStart", &B::addCellDataToStart).Args({"cell"});
    c.Method("addCellDataToEnd", &B::addCellDataToEnd).Args({"cell"});
    c.Method("removeCellWithIndex", &B::removeCellWithIndex).Args({"index"});
    c.Method("getCellTotalCount", &B::getCellTotalCount);
    c.Method("getCellDataWithIndex", &B::getCellDataWithIndex).Args({"index"});
    c.Method("getScrollNormalizedPosition", &B::getScrollNormalizedPosition);
    c.Method("getSize", &B::getSize).Doc("the content's size");
    c.Method("forceUpdateDisplay", &B::forceUpdateDisplay).Args({"keepRectContentPos"});
    c.Method("refreshDisplay", &B::refreshDisplay);
    c.Method("refreshShowCellDisplay", &B::refreshShowCellDisplay);
    // Without an ease argument Ease::Unset is passed, which marks that the script made no choice.
    c.Method("moveToIndex", +[](B& b, int index, float time) { return b.moveToIndex(index, time, Ease::Unset); })
        .Args({"index", "moveTime"});
    // The full form binds the method itself, since nothing has to be filled in.
    c.Method("moveToIndex", &B::moveToIndex).Args({"index", "moveTime", "ease"});
    c.Method("changeScrollable", &B::changeScrollable).Args({"scrollable"});
    c.Method("updateScrollable", &B::updateScrollable);
    c.Method("TryCorrectData", &B::TryCorrectData);
    c.Method("ResetResizeStatus", &B::ResetResizeStatus);
}

// LayoutDirection is registered separately for the vertical and the horizontal class, not with the
// fields of BaseScrollContainer, so a change to its name or usage has to be made in both places.
void VerticalScrollContainer::Reflect(ClassBuilder<VerticalScrollContainer>& c) {
    c.Doc("A scroll container laying its cells out in a column.");
    c.Field("LayoutDirection", &VerticalScrollContainer::LayoutDirection);
}

void HorizontalScrollContainer::Reflect(ClassBuilder<HorizontalScrollContainer>& c) {
    c.Doc("A scroll container laying its cells out in a row.");
    c.Field("LayoutDirection", &HorizontalScrollContainer::LayoutDirection);
}

// Both grid classes register mNumCellPerRow under the same string, so a script can set it without
// knowing which way the grid scrolls.
void VerticalGridScrollContainer::Reflect(ClassBuilder<VerticalGridScrollContainer>& c) {
    c.Doc("A vertically scrolling grid of equal cells.");
    c.Field("mNumCellPerRow", &VerticalGridScrollContainer::mNumCellPerRow);
}

void HorizontalGridScrollContainer::Reflect(ClassBuilder<HorizontalGridScrollContainer>& c) {
    c.Doc("A horizontally scrolling grid of equal cells.");
    c.Field("mNumCellPerRow", &HorizontalGridScrollContainer::mNumCellPerRow);
}

void ContainerCell::Reflect(ClassBuilder<ContainerCell>& c) {
    c.Doc("Binds a container cell to a script view table.");
    // View and Render are marked kUsageScript, whereas the three function fields below use the
    // default usage.
    c.Field("View", &ContainerCell::View, kUsageScript);
    c.Field("Render", &ContainerCell::Render, kUsageScript);
    c.Field("newfunc", &ContainerCell::newfunc);
    c.Field("setuifunc", &ContainerCell::setuifunc);
    c.Field("clearfunc", &ContainerCell::clearfunc);
    // As the view is made only once, passing another render table to a later call is not a way to
    // replace it.
    c.Method("GetView", &ContainerCell::GetView).Args({"render"}).Doc("the view, made with render.new() once");
}

}  // namespace tessary
