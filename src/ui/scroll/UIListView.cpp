/*
 * Fills a list from cellList, where the position in the vector is the entry's index. InitLoop only
 * stores the count and callbacks; cells appear when RefreshAll or RefreshCells runs, which reuses
 * what exists, creates what is lacking and hides the surplus. GetCell appends a single cell
 * without changing totalCount.
 */
#include "ui/scroll/UIListView.h"

#include "platform/log/Log.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tessary {

void UIListView::Awake() {
    group = sceneObject()->GetComponent<ToggleGroup>();
    cellList.clear();
    if (SceneObject* t = cellTemplate.TryGet()) m_cellName = t->name();
}

void UIListView::InitLoop(int count, LuaFunction callback, LuaFunction returnCallback) {
    totalCount = count;
    // Replaces the template's name taken in Awake: cells of a list called "Bag" are then named
    // "Bag_0", "Bag_1" and so on.
    m_cellName = sceneObject()->name();
    m_FuncCallBackFunc = std::move(callback);
    m_FuncReturnCallBackFunc = std::move(returnCallback);
    m_IsInited = true;
}

void UIListView::RefreshAll(int count) {
    totalCount = count;
    RefreshCells();
}

SceneObject* UIListView::CreateCell() {
    SceneObject* prefab = cellTemplate.TryGet();
    if (!prefab) {
        Log::Error("UIListView " + sceneObject()->name() + ": no cell template");
        return nullptr;
    }
    SceneObject* cell = sceneObject()->world()->Instantiate(*prefab, transform(), false);
    Transform* t = cell->transform();
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalScale(Vector3::one());
    t->SetLocalRotation(Quaternion::identity());
    cell->SetActive(true);
    cellList.push_back(cell->GetHandle());
    return cell;
}

void UIListView::PrepareCell(SceneObject* cell, int index) {
    cell->SetActive(true);
    if (Toggle* toggle = cell->GetComponent<Toggle>()) {
        if (ToggleGroup* g = group.TryGet()) {
            toggle->SetGroup(g);
            // Switched off silently so that a refill does not raise the toggle's change event.
            // This precedes the callback, which may switch it on again.
            toggle->SetIsOnWithoutNotify(false);
        }
    }
    cell->SetName(Format("{0}_{1}", m_cellName, index));
    m_FuncCallBackFunc.Call(cell, index);
}

void UIListView::RefreshCells() {
    // Cells destroyed elsewhere are dropped first, so n counts live cells and later ones move up.
    std::erase_if(cellList, [](const Handle<SceneObject>& h) { return !h.TryGet(); });
    int counter = 0;
    const int n = cellCount();
    if (m_isInited && n > totalCount) {
        // Hidden cells stay in cellList for a later growth. The p >= 0 test stops the loop when
        // totalCount is negative.
        for (int p = n - 1; p >= totalCount && p >= 0; --p) {
            m_FuncReturnCallBackFunc.Call(p + 2);
            if (SceneObject* cell = cellList[p].TryGet()) cell->SetActive(false);
        }
    }
    for (int i = 0; i < totalCount; ++i) {
        // n was taken before creation began: with 2 cells and totalCount 4, entries 0 and 1 are
        // reused, 2 and 3 created.
        SceneObject* cell = i < n ? cellList[i].TryGet() : CreateCell();
        if (!cell) break;
        PrepareCell(cell, counter);
        ++counter;
    }
    m_curNum = counter;
    m_isInited = true;
}

void UIListView::UpdateCell(int index) {
    if (index < 1 || index > cellCount()) return;
    // Index 3 refills cellList[2] and passes 2 to the script. Name, active state and toggle are
    // left alone, as PrepareCell is not involved.
    if (SceneObject* cell = cellList[index - 1].TryGet()) m_FuncCallBackFunc.Call(cell, index - 1);
}

SceneObject* UIListView::GetCell() {
    // Read before CreateCell appends, so it is the new cell's position: 3 when three cells exist.
    const int index = cellCount();
    SceneObject* cell = CreateCell();
    if (cell) PrepareCell(cell, index);
    return cell;
}

void UIListView::DisposeAll() {
    m_FuncCallBackFunc = {};
    m_FuncReturnCallBackFunc = {};
}

void UIListView::DestroyCells() {
    for (const Handle<SceneObject>& h : cellList)
        if (SceneObject* cell = h.TryGet()) cell->world()->Destroy(cell);
    cellList.clear();
    m_curNum = 0;
}

}  // namespace tessary
