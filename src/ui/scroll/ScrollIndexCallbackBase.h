#pragma once
// ScrollIndexCallbackBase: the cell component of a looping scroll rect filled from a data bank
// (InitOnStartMulti). It carries the cell's index, unique id, template name and content; its
// button's click raises m_OnClick_InitOnStart (the cell source's selection) and then
// m_OnClick_Custom. Scripts that draw the cell hook m_OnCellIndexLua (cell, index, content,
// click id, click content) and m_OnRefreshUILua (cell, click id, click content); derived native
// cells override ScrollCellIndex / RefreshUI instead.
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaFunction.h"
#include "platform/script/LuaValue.h"
#include "platform/ui/Event.h"

namespace tessary {

class Button;
class LayoutElement;

class ScrollIndexCallbackBase : public Behaviour {
    TESSARY_COMPONENT(ScrollIndexCallbackBase, Behaviour)

public:
    static void Reflect(ClassBuilder<ScrollIndexCallbackBase>& c);

    Handle<LayoutElement> m_Element;
    Handle<Button> m_Button;
    int m_IndexID = 0;
    std::string m_UniqueID;
    std::string m_PrefabName;
    LuaValue m_Content;
    bool m_IsRename = true;
    Event<> m_OnClick_InitOnStart;
    Event<> m_OnClick_Custom;
    LuaFunction m_OnCellIndexLua;
    LuaFunction m_OnRefreshUILua;

    virtual void ScrollCellIndex(int index, LuaValue content);
    // The bank-filled form: also passes the list's current selection.
    virtual void ScrollCellIndex(int index, LuaValue content, const std::string& clickUniqueId, LuaValue clickObject);
    virtual void RefreshUI(const std::string& clickUniqueId, LuaValue clickObject);
    void SetLayoutElementPreferredWidth(float width);
    void SetLayoutElementPreferredHeight(float height);
    void SetIsRename(bool rename) { m_IsRename = rename; }
    // Scripts' own click listener on m_OnClick_Custom (called with the cell).
    void AddCustomClickListener(LuaFunction listener);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tessary
