/*
 * The view made by the first successful GetView call is returned to later callers, whatever render
 * table they pass, until OnDestroy drops it.
 */
#include "ui/scroll/ContainerCell.h"

#include "platform/script/LuaFunction.h"

namespace tessary {

LuaTable ContainerCell::GetView(LuaTable render) {
    if (View || !render) return View;
    Render = render;
    if (const std::optional<LuaFunction> make = render.Get<LuaFunction>("new"); make && *make) {
        if (std::optional<LuaTable> view = make->Call<LuaTable>()) View = *view;
    }
    if (const std::optional<LuaFunction> setUI = render.Get<LuaFunction>("SetUI"); setUI && *setUI)
        setUI->Call(View, sceneObject());
    return View;
}

void ContainerCell::OnDestroy() {
    // Without a view Clear is not called, even if GetView had already stored a render table.
    if (!View) return;
    if (const std::optional<LuaFunction> clear = Render.Get<LuaFunction>("Clear"); clear && *clear) clear->Call(View);
    View = LuaTable();
    Render = LuaTable();
}

}  // namespace tessary
