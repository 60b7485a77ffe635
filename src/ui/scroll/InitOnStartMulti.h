#pragma once
// InitOnStartMulti: cell source and data source of a looping scroll rect fed by a data bank. Each
// cell carries a ScrollIndexCallbackBase, filled with its bank entry; in multi-template mode the
// bank picks a template per item and every template has its own pool of returned cells. A click on
// a cell becomes the list's selection (m_ClickUniqueID, m_ClickObject) and every shown cell is told
// (RefreshUI), so each can show it.
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaValue.h"
#include "ui/scroll/LoopScrollCellSource.h"

namespace tessary {

class LoopListBankBase;
class LoopScrollRectMulti;
class ScrollIndexCallbackBase;

class InitOnStartMulti : public LoopScrollCellSource {
    TESSARY_COMPONENT(InitOnStartMulti, LoopScrollCellSource)

public:
    static void Reflect(ClassBuilder<InitOnStartMulti>& c);

    Handle<LoopScrollRectMulti> m_LoopList;
    Handle<LoopListBankBase> m_LoopListBank;
    bool m_IsUseMultiPrefabs = false;
    Handle<SceneObject> m_Item;
    std::vector<Handle<SceneObject>> m_ItemList;
    std::string m_ClickUniqueID;
    LuaValue m_ClickObject;

    SceneObject* GetObject(int index) override;
    void ReturnObject(Transform* cell) override;
    void ProvideData(Transform* cell, int index) override;
    void OnButtonScrollIndexCallbackClick(ScrollIndexCallbackBase* cell, int index, LuaValue content,
                                          const std::string& clickId);
    ScrollIndexCallbackBase* GetScrollIndexCallbackByIndex(int index) const;
    // Sets the count from the bank and fills again from item 0 (also done on start).
    void Reload();

    std::size_t pooledCount() const { return pool.size(); }
    std::size_t pooledCount(const std::string& templateName) const;

protected:
    void Start() override { Reload(); }

private:
    SceneObject* TakeOrMake(std::vector<Handle<SceneObject>>& stack, SceneObject& prefab);

    std::vector<Handle<SceneObject>> pool;
    std::map<std::string, std::vector<Handle<SceneObject>>> m_Pool_Type;
};

}  // namespace tessary
