/*
 * Fetches the mark by its registry name, building it when the lookup finds none.
 */
#include "script/LuaJsonArrayMark.h"

#include <lua.hpp>

namespace tessary::lua_json {
namespace {

constexpr const char* kArrayMetaName = "tessary.JsonArray";

}  // namespace

void PushArrayMeta(lua_State* L) {
    if (luaL_getmetatable(L, kArrayMetaName) != LUA_TTABLE) {
        // Drops the failed lookup's nil, so exactly one value stays pushed.
        lua_pop(L, 1);
        luaL_newmetatable(L, kArrayMetaName);
        lua_pushliteral(L, "JsonArray");
        lua_setfield(L, -2, "__name");
    }
}

}  // namespace tessary::lua_json
