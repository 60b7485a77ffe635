#pragma once
// ListViewLuaItem: an item of a script-driven list view. Its view table is made once by the list's
// render table (render.new(), then render.SetUI(view, object)); every entry given to the item is
// drawn with render.Render(view, entry, index); render.Clear(view) runs when the item goes.
#include <string>

#include "platform/script/LuaTable.h"
#include "platform/script/LuaValue.h"
#include "ui/scroll/ListViewBase.h"

namespace tessary {

class ListViewLuaItem : public ListViewItem {
    TESSARY_COMPONENT(ListViewLuaItem, ListViewItem)

public:
    static void Reflect(ClassBuilder<ListViewLuaItem>& c);

    LuaTable view;
    // Kept for scene files; the fixed names "new", "SetUI", "Render" and "Clear" are what is called.
    std::string newfunc, setuifunc, renderfunc, clearfunc;

    void SetData(const LuaTable& render, const LuaValue& entry);

protected:
    void OnDestroy() override;

private:
    LuaTable mRender;
};

}  // namespace tessary
