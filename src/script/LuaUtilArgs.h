#pragma once
// Argument checks shared by the native.LuaUtil functions: a nil object fails the script call with
// "LuaUtil.<function>: <argument> is nil".
#include <stdexcept>
#include <string>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace tessary::luautil {

template <class T>
T& Require(T* object, const char* function, const char* argument = "go") {
    if (!object)
        throw std::invalid_argument(std::string("LuaUtil.") + function + ": " + argument + " is nil");
    return *object;
}

inline Transform& TransformOf(SceneObject* go, const char* function, const char* argument = "go") {
    return *Require(go, function, argument).transform();
}

}  // namespace tessary::luautil
