/*
 * Supplies cells and their data to a looping scroll rect, recycling returned cells instead of
 * creating new ones. Reload installs this object as both sources on the list, after which
 * GetObject binds a cell to an index, ProvideData hands it its content and ReturnObject parks it
 * for reuse. The two template modes keep separate pools, so a cell has to come back under the mode
 * that produced it. A click stores an id and a content value here; cells under the list's content
 * are refreshed with them, and cells filled later get them through ProvideData.
 */
#include "ui/scroll/InitOnStartMulti.h"

#include "platform/log/Log.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "ui/scroll/LoopListBank.h"
#include "ui/scroll/LoopScrollRect.h"
#include "ui/scroll/ScrollIndexCallbackBase.h"

namespace tessary {

void InitOnStartMulti::Reload() {
    LoopScrollRectMulti* list = m_LoopList.TryGet();
    if (!list) return;
    // Both sources and the count are set before RefillCells, so that the refill runs against this
    // object and the bank's current length. The stored click selection is left alone and reaches
    // the refilled cells through ProvideData.
    list->prefabSource = this;
    list->dataSource = this;
    LoopListBankBase* bank = m_LoopListBank.TryGet();
    list->totalCount = bank ? bank->GetListLength() : 0;
    list->RefillCells(0, 0.0f);
}

// Handles of cells destroyed while pooled still count here until TakeOrMake pops them.
std::size_t InitOnStartMulti::pooledCount(const std::string& templateName) const {
    const auto it = m_Pool_Type.find(templateName);
    return it == m_Pool_Type.end() ? 0 : it->second.size();
}

// Reuses the most recently returned cell that still exists and instantiates the template only when
// the stack runs out.
SceneObject* InitOnStartMulti::TakeOrMake(std::vector<Handle<SceneObject>>& stack, SceneObject& prefab) {
    while (!stack.empty()) {
        SceneObject* cell = stack.back().TryGet();
        // Popped before the check, so a dead handle leaves the pool and a live cell cannot be
        // handed out twice.
        stack.pop_back();
        if (!cell) continue;
        cell->SetActive(true);
        return cell;
    }
    return sceneObject()->world()->Instantiate(prefab, transform(), false);
}

SceneObject* InitOnStartMulti::GetObject(int index) {
    LoopListBankBase* bank = m_LoopListBank.TryGet();
    SceneObject* cell = nullptr;
    std::string templateName;
    if (m_IsUseMultiPrefabs) {
        const int type = bank ? bank->GetCellPreferredTypeIndex(index) : 0;
        // Without a bank the type is 0, the first template. A type outside the list and an empty
        // slot both end as null, and the caller then gets no cell.
        SceneObject* prefab = type >= 0 && type < static_cast<int>(m_ItemList.size()) ? m_ItemList[type].TryGet() : nullptr;
        if (!prefab) {
            Log::WarningF("TempPrefab is null! CellTypeIndex: {0}", type);
            return nullptr;
        }
        templateName = prefab->name();
        // The pool key is the template's name, so templates in m_ItemList need distinct names to
        // keep their cells apart.
        std::vector<Handle<SceneObject>>& stack = m_Pool_Type[templateName];
        const bool fresh = stack.empty();
        cell = TakeOrMake(stack, *prefab);
        if (fresh)
            if (auto* callback = cell->GetComponent<ScrollIndexCallbackBase>()) callback->m_PrefabName = templateName;
    } else {
        SceneObject* prefab = m_Item.TryGet();
        if (!prefab) {
            Log::Warning("InitOnStartMulti " + sceneObject()->name() + ": no cell template");
            return nullptr;
        }
        templateName = prefab->name();
        cell = TakeOrMake(pool, *prefab);
    }
    auto* callback = cell->GetComponent<ScrollIndexCallbackBase>();
    if (!callback) {
        // Cells without their component cannot be filled or clicked: still shown, left unbound.
        Log::WarningF("Cell {0} has no ScrollIndexCallbackBase: shown without data", cell->name());
        return cell;
    }
    // Only single-template mode applies the bank's preferred size, and only along the scroll axis.
    if (!m_IsUseMultiPrefabs) {
        callback->m_PrefabName = templateName;
        if (LoopScrollRectMulti* list = m_LoopList.TryGet(); list && bank) {
            const Vector2 size = bank->GetCellPreferredSize(index);
            if (list->horizontal()) callback->SetLayoutElementPreferredWidth(size.x);
            else callback->SetLayoutElementPreferredHeight(size.y);
        }
    }
    // With a bank set, index must be one for which it has an entry, because the result is
    // dereferenced directly.
    callback->m_UniqueID = bank ? bank->GetLoopListBankData(index)->UniqueID : std::string();
    // A recycled cell still carries the listener of its previous index; without this one click
    // would report both.
    callback->m_OnClick_InitOnStart.RemoveAllListeners();
    const Handle<InitOnStartMulti> self(this);
    const Handle<ScrollIndexCallbackBase> target(callback);
    // The index is fixed when the cell is bound, while content and id are read from the cell at
    // click time. Handles make the click do nothing if either object has been destroyed by then.
    callback->m_OnClick_InitOnStart.AddListener([self, target, index] {
        InitOnStartMulti* source = self.TryGet();
        ScrollIndexCallbackBase* c = target.TryGet();
        if (source && c) source->OnButtonScrollIndexCallbackClick(c, index, c->m_Content, c->m_UniqueID);
    });
    return cell;
}

void InitOnStartMulti::ReturnObject(Transform* cell) {
    if (!cell) return;
    SceneObject* object = cell->sceneObject();
    object->SendMessage("ScrollCellReturn", {}, false);
    object->SetActive(false);
    // Parked under this object because the click refresh and the index lookup search the list's
    // content.
    cell->SetParent(transform(), false);
    auto* callback = object->GetComponent<ScrollIndexCallbackBase>();
    if (m_IsUseMultiPrefabs) {
        // Without the component there is no m_PrefabName to tell which pool the cell belongs to,
        // so it is destroyed. Single-template mode has one pool and keeps such a cell.
        if (!callback) {
            object->world()->Destroy(object);
            return;
        }
        m_Pool_Type[callback->m_PrefabName].push_back(object->GetHandle());
        return;
    }
    pool.push_back(object->GetHandle());
}

void InitOnStartMulti::ProvideData(Transform* cell, int index) {
    if (!cell) return;
    auto* callback = cell->sceneObject()->GetComponent<ScrollIndexCallbackBase>();
    if (!callback) return;
    LoopListBankBase* bank = m_LoopListBank.TryGet();
    const LuaValue content = bank ? bank->GetLoopListBankData(index)->Content : LuaValue();
    // The current selection travels with the content, so a cell scrolled in after a click can show
    // it too.
    callback->ScrollCellIndex(index, content, m_ClickUniqueID, m_ClickObject);
}

void InitOnStartMulti::OnButtonScrollIndexCallbackClick(ScrollIndexCallbackBase*, int, LuaValue content,
                                                        const std::string& clickId) {
    m_ClickUniqueID = clickId;
    m_ClickObject = content;
    LoopScrollRectMulti* list = m_LoopList.TryGet();
    RectTransform* node = list ? list->content() : nullptr;
    if (!node) return;
    // Held as handles because a RefreshUI call may destroy cells that come later in the loop.
    std::vector<Handle<ScrollIndexCallbackBase>> cells;
    for (ScrollIndexCallbackBase* c : node->sceneObject()->GetComponentsInChildren<ScrollIndexCallbackBase>(true))
        cells.emplace_back(c);
    for (const auto& h : cells)
        if (ScrollIndexCallbackBase* c = h.TryGet()) c->RefreshUI(m_ClickUniqueID, m_ClickObject);
}

// Finds only cells now under the list's content; an index without one there gives null.
ScrollIndexCallbackBase* InitOnStartMulti::GetScrollIndexCallbackByIndex(int index) const {
    LoopScrollRectMulti* list = m_LoopList.TryGet();
    RectTransform* node = list ? list->content() : nullptr;
    if (!node) return nullptr;
    for (ScrollIndexCallbackBase* c : node->sceneObject()->GetComponentsInChildren<ScrollIndexCallbackBase>(true))
        if (c->m_IndexID == index) return c;
    return nullptr;
}

}  // namespace tessary
