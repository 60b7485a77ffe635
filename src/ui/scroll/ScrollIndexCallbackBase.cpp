/*
 * Links the cell's button and its script hooks to the cell. Awake subscribes to the button, the
 * ScrollCellIndex and RefreshUI calls reach the scripts, and OnDestroy clears the listeners and
 * script functions again. Index and content are stored before a script is called, so a hook can
 * read them from the cell.
 */
#include "ui/scroll/ScrollIndexCallbackBase.h"

#include "platform/scene/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutElement.h"

namespace tessary {

void ScrollIndexCallbackBase::Awake() {
    if (Button* button = m_Button.TryGet()) {
        const Handle<ScrollIndexCallbackBase> self(this);
        // The closure keeps a handle, not a raw pointer, so a click that arrives after the cell is
        // gone finds null and does nothing.
        button->onClick.AddListener([self] {
            if (ScrollIndexCallbackBase* cell = self.TryGet()) {
                cell->m_OnClick_InitOnStart.Invoke();
                // The first event's listeners may destroy this cell, so the handle is resolved
                // again before the cell is touched.
                if (self.TryGet()) cell->m_OnClick_Custom.Invoke();
            }
        });
    }
}

void ScrollIndexCallbackBase::OnDestroy() {
    if (Button* button = m_Button.TryGet()) button->onClick.RemoveAllListeners();
    m_OnClick_InitOnStart.RemoveAllListeners();
    m_OnClick_Custom.RemoveAllListeners();
    m_OnCellIndexLua = {};
    m_OnRefreshUILua = {};
}

void ScrollIndexCallbackBase::ScrollCellIndex(int index, LuaValue content) {
    m_IndexID = index;
    m_Content = std::move(content);
    // With prefab name "Item" and index 3 the object becomes "Item Cell 3".
    if (m_IsRename) sceneObject()->SetName(Format("{0} Cell {1}", m_PrefabName, index));
}

void ScrollIndexCallbackBase::ScrollCellIndex(int index, LuaValue content, const std::string& clickUniqueId,
                                              LuaValue clickObject) {
    // A virtual call: a derived cell's two-argument override runs before the script hook.
    ScrollCellIndex(index, content);
    m_OnCellIndexLua.Call(this, index, m_Content, clickUniqueId, clickObject);
}

void ScrollIndexCallbackBase::RefreshUI(const std::string& clickUniqueId, LuaValue clickObject) {
    m_OnRefreshUILua.Call(this, clickUniqueId, clickObject);
}

void ScrollIndexCallbackBase::SetLayoutElementPreferredWidth(float width) {
    if (LayoutElement* e = m_Element.TryGet()) e->SetPreferredWidth(width);
}

void ScrollIndexCallbackBase::SetLayoutElementPreferredHeight(float height) {
    if (LayoutElement* e = m_Element.TryGet()) e->SetPreferredHeight(height);
}

void ScrollIndexCallbackBase::AddCustomClickListener(LuaFunction listener) {
    if (!listener) return;
    const Handle<ScrollIndexCallbackBase> self(this);
    m_OnClick_Custom.AddListener([self, listener] {
        if (ScrollIndexCallbackBase* cell = self.TryGet()) listener.Call(cell);
    });
}

}  // namespace tessary
