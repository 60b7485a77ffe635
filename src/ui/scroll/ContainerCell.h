#pragma once
// ContainerCell: optional component on a cell template binding the cell to a script view table.
// GetView(render) makes the view once with render.new(), wires it with render.SetUI(view, object),
// and render.Clear(view) runs when the cell is destroyed.
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class ContainerCell : public Behaviour {
    TESSARY_COMPONENT(ContainerCell, Behaviour)

public:
    static void Reflect(ClassBuilder<ContainerCell>& c);

    LuaTable View;
    LuaTable Render;
    // Kept for scene files; the fixed names "new", "SetUI" and "Clear" are what is called.
    std::string newfunc, setuifunc, clearfunc;

    LuaTable GetView(LuaTable render);

protected:
    void OnDestroy() override;
};

}  // namespace tessary
