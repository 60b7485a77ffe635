/*
 * Ties a script view table to a list item: SetData makes the view when there is none and then
 * draws the entry, and OnDestroy clears it.
 */
#include "ui/scroll/ListViewLuaItem.h"

#include "platform/script/LuaFunction.h"

namespace tessary {

void ListViewLuaItem::SetData(const LuaTable& render, const LuaValue& entry) {
    if (!render) return;
    if (!view) {
        // Kept so that Clear comes from the table that made the view, even if the list's Render
        // changes later.
        mRender = render;
        if (const auto make = render.Get<LuaFunction>("new"); make && *make)
            if (std::optional<LuaTable> made = make->Call<LuaTable>()) view = *made;
        if (const auto setUI = render.Get<LuaFunction>("SetUI"); setUI && *setUI) setUI->Call(view, sceneObject());
    }
    if (const auto draw = render.Get<LuaFunction>("Render"); draw && *draw) draw->Call(view, entry, Index);
}

void ListViewLuaItem::OnDestroy() {
    if (view)
        if (const auto clear = mRender.Get<LuaFunction>("Clear"); clear && *clear) clear->Call(view);
    view = LuaTable();
    mRender = LuaTable();
}

}  // namespace tessary
