#pragma once
// Script-side forms of the direction and corner lookups that give nothing for a direction outside
// 0-5: they answer nil instead of a value.
#include <lua.hpp>

namespace tessary::hex_script {

int Next(lua_State* L);
int Previous(lua_State* L);
int Opposite(lua_State* L);
int GetFirstCorner(lua_State* L);
int GetSecondCorner(lua_State* L);
int GetFirstSolidCorner(lua_State* L);
int GetSecondSolidCorner(lua_State* L);

}  // namespace tessary::hex_script
