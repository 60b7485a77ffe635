/*
 * Calls a script function held in the Lua registry from native code and reports success as a bool.
 * CallErased checks the handle, stacks the traceback handler, the function and its arguments, runs
 * them through CallScript and converts at most one result. Failures past the handle checks are
 * logged, and the Lua stack returns to its entry height.
 */
#include "platform/script/LuaFunction.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "platform/trace/FrameTrace.h"

namespace tessary {

namespace {

// Pushes the arguments: scalars directly, the rest in one protected call (a memory error must not
// unwind the caller, which may be native code run by a script). False with the message on top.
bool PushArguments(lua_State* L, const script_detail::LuaArg* args, int count) {
    int i = 0;
    while (i < count && lua_bridge::FastPush(L, *args[i].type, args[i].value)) ++i;
    // Arguments must sit on the stack in call order, so the first one FastPush declines sends all
    // later ones, scalars included, to the protected call: for (1, "a", 2), i stops at 1 and the
    // last two go there.
    if (i == count) return true;
    struct Rest {
        const script_detail::LuaArg* args;
        int from;
        int count;
    } rest{args, i, count};
    return lua_protected::Run(
               L, 0,
               [](lua_State* s, void* c) {
                   const auto* r = static_cast<const Rest*>(c);
                   for (int k = r->from; k < r->count; ++k) {
                       const script_detail::LuaArg& a = r->args[k];
                       if (!lua_bridge::FastPush(s, *a.type, a.value))
                           lua_bridge::PushNative(s, *a.type, a.value);
                   }
               },
               &rest) == LUA_OK;
}

// The trace name of a held function: where it is defined (lua_getinfo raises no error).
std::string TracedName(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_Debug ar;
    // The ">" option pops the function pushed above, so the stack is level again before CallErased
    // places its handler at top + 1.
    if (!lua_getinfo(L, ">S", &ar)) return "script function";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}

}  // namespace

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
    // Lua guarantees LUA_MINSTACK (20) free slots to a C function, so up to 16 arguments plus 4
    // spare slots need no check; 17 arguments ask for 21.
    if (count > LUA_MINSTACK - 4 && !lua_checkstack(L, count + 4)) {
        Log::Error("LuaFunction call: the Lua stack cannot grow");
        return false;
    }
    bool ok = false;
    const trace::Scope traced("script", trace::On() ? TracedName(L, ref_->ref()) : std::string());
    try {
        lua_pushcfunction(L, &lua_protected::CatchAll<&lua_bridge::Traceback>);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        if (!PushArguments(L, args, count)) {
            Log::Error(std::string("LuaFunction call: ") + lua_tostring(L, -1));
        } else if (lua_bridge::CallScript(L, count, resultType ? 1 : 0, top + 1) != LUA_OK) {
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
    // Drops the handler and any result or message, so it must follow the conversion and logging
    // that read them.
    lua_settop(L, top);
    return ok;
}

}  // namespace tessary
