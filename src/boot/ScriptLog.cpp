#include "boot/ScriptLog.h"

#include <lua.hpp>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/script/LuaEnv.h"

namespace tessary {
namespace {

// Builds the line in a Lua buffer (a __tostring error unwinds with nothing of ours alive), then logs.
int Print(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&line, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    Log::Info(std::string_view(text, size));
    return 0;
}

}  // namespace

void RouteScriptPrintToLog(LuaEnv& env) {
    lua_State* L = env.state();
    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
}

}  // namespace tessary
