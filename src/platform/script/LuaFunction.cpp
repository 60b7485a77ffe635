#include "platform/script/LuaFunction.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"

namespace tessary {

bool LuaFunction::CallErased(const script_detail::LuaArg* args, int count, const TypeDesc* resultType,
                             void* result) const {
    if (!ref_) return false;
    if (ref_->released()) {
#ifndef NDEBUG
        Log::Warning("LuaFunction called after Release(); the call is skipped");
#endif
        return false;
    }
    lua_State* L = ref_->state();
    if (!L) return false;
    const int top = lua_gettop(L);
    if (count > LUA_MINSTACK - 4 && !lua_checkstack(L, count + 4)) {
        Log::Error("LuaFunction call: the Lua stack cannot grow");
        return false;
    }
    bool ok = false;
    try {
        lua_pushcfunction(L, &lua_bridge::Traceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        for (int i = 0; i < count; ++i) {
            if (!lua_bridge::FastPush(L, *args[i].type, args[i].value)) {
                lua_bridge::PushNative(L, *args[i].type, args[i].value);
            }
        }
        if (lua_pcall(L, count, resultType ? 1 : 0, top + 1) != LUA_OK) {
            lua_bridge::ReportCallError(L, nullptr);
        } else if (!resultType || lua_bridge::FastToNative(L, -1, *resultType, result)) {
            ok = true;
        } else {
            std::string message;
            ok = lua_bridge::ToNative(L, -1, *resultType, result, message) == lua_bridge::Conv::Ok;
            if (!ok) Log::Error("LuaFunction result: " + message);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("LuaFunction call: ") + e.what());
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

}  // namespace tessary
