#pragma once
// SquareTile: one tile of a square board built by CenteredGridDrawer - its row and column, its
// scene object and a free slot the scripts attach their own data to.
#include <string>

#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/script/LuaTable.h"

namespace tessary {

template <class T>
class ClassBuilder;

struct SquareTile {
    int gridX = 0;  // row
    int gridY = 0;  // column
    Vector2 size;
    Handle<SceneObject> go;
    std::string name;
    LuaTable customData;

    static void Reflect(ClassBuilder<SquareTile>& c);
};

}  // namespace tessary
