#pragma once
// UIListView: a plain (not virtualised) list: one instance of the cell template per entry under the
// list's object, reused on refresh. A script fills each cell through its callback (cell, index);
// cells beyond a shrunken count are deactivated after the return callback. Cells with a toggle join
// the list's toggle group, switched off.
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaFunction.h"

namespace tessary {

class ToggleGroup;

class UIListView : public Behaviour {
    TESSARY_COMPONENT(UIListView, Behaviour)

public:
    enum class TriggerEnum : int { NoTrigger = 1, TriggerAndEvent = 2, TriggerAndNoEvent = 3 };
    static void Reflect(ClassBuilder<UIListView>& c);

    Handle<SceneObject> cellTemplate;
    TriggerEnum isTriggerToggle = TriggerEnum::NoTrigger;
    bool isAsync = false;  // kept for scene files; cells are always made at once
    LuaFunction m_FuncCallBackFunc;
    LuaFunction m_FuncReturnCallBackFunc;
    LuaFunction m_FuncOnClickCallBack;
    bool m_isInited = false;   // refreshed at least once
    bool m_IsInited = false;   // InitLoop ran
    int totalCount = 0;
    int m_curNum = 0;
    std::string m_cellName;
    std::vector<Handle<SceneObject>> cellList;
    Handle<ToggleGroup> group;

    void InitLoop(int count, LuaFunction callback, LuaFunction returnCallback);
    void RefreshAll(int count);
    void RefreshCells();
    // Refills cell `index` (1-based: 1 is the first cell); nothing outside 1 .. cell count.
    void UpdateCell(int index);
    SceneObject* GetCell();
    void DisposeAll();
    // Destroys every cell and empties the list.
    void DestroyCells();
    bool IsCellNull() const { return !cellTemplate.TryGet(); }
    TriggerEnum GetTriggerType() const { return isTriggerToggle; }
    int cellCount() const { return static_cast<int>(cellList.size()); }

protected:
    void Awake() override;
    void OnDestroy() override { DisposeAll(); }

private:
    SceneObject* CreateCell();
    void PrepareCell(SceneObject* cell, int index);
};

}  // namespace tessary
