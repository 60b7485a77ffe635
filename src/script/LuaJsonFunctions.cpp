// The script functions of native.JsonHelper, and the per-environment values ArrayMeta and Null.
//
// Each function is wrapped in a catch-all (lua_protected::CatchAll), so a C++ exception (from the log)
// never crosses Lua's frames. Conversions run under protection with their buffer lease around them
// (LuaJsonReader, LuaJsonWriter); the functions hold no C++ object when they raise, and a memory
// error stopped inside a conversion is raised again only once the lease is released.
#include "script/LuaJsonFunctions.h"

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/script/LuaProtected.h"
#include "script/JsonHelper.h"
#include "script/LuaJson.h"
#include "script/LuaJsonArrayMark.h"
#include "script/LuaJsonBuffer.h"
#include "script/LuaJsonReader.h"
#include "script/LuaJsonWriter.h"

namespace tessary::lua_json {
namespace {

// NewArray's size is a preallocation hint; larger hints are cut to this.
constexpr lua_Integer kMaxSizeHint = lua_Integer{1} << 20;

// The text argument, or null for nil / no value (logged as "Parse failed!" by the callers).
// Raises for other types.
const char* TextArgument(lua_State* L, std::size_t& size) {
    if (lua_isnoneornil(L, 1)) return nullptr;
    return luaL_checklstring(L, 1, &size);
}

// Reads the text argument. Empty and null-like text fails with no status message.
Outcome ReadArgument(lua_State* L, const char* text, std::size_t size, Status& status) {
    if (!text || size == 0 || JsonHelper::IsNull(std::string_view(text, size))) return Outcome::Failed;
    return Read(L, std::string_view(text, size), status);
}

void LogReadFailure(const char* text, std::size_t size, const Status& status) {
    if (!status.message) {
        Log::Error("Parse failed!");
        return;
    }
    Log::Error(DescribeReadError(std::string_view(text, size), status));
}

// Writes argument 1 and pushes its text (Done).
Outcome WriteArgument(lua_State* L, Status& status) {
    BufferLease lease(BufferUse::Output);
    return Write(L, 1, lease.get(), true, status);
}

int To(lua_State* L) {
    std::size_t size = 0;
    const char* text = TextArgument(L, size);
    Status status{nullptr, nullptr};
    const Outcome outcome = ReadArgument(L, text, size, status);
    if (outcome == Outcome::Done) return 1;
    if (outcome == Outcome::Raised) return lua_error(L);
    LogReadFailure(text, size, status);
    lua_pushnil(L);
    return 1;
}

int TryTo(lua_State* L) {
    std::size_t size = 0;
    const char* text = TextArgument(L, size);
    Status status{nullptr, nullptr};
    const Outcome outcome = ReadArgument(L, text, size, status);
    if (outcome == Outcome::Raised) return lua_error(L);
    if (outcome == Outcome::Done) {
        lua_pushboolean(L, 1);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 0);
    lua_pushnil(L);
    return 2;
}

int ToObject(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const std::string_view json(text, size);
    Status status{nullptr, nullptr};
    const Outcome outcome = Read(L, json, status);
    if (outcome == Outcome::Done) return 1;
    if (outcome == Outcome::Failed) {
        std::size_t line = 0;
        std::size_t column = 0;
        ReadErrorPosition(json, status, line, column);
        lua_pushfstring(L, "JsonHelper.ToObject: invalid JSON at line %I, column %I: %s",
                        static_cast<lua_Integer>(line), static_cast<lua_Integer>(column), status.message);
    }
    return lua_error(L);
}

int ToJson(lua_State* L) {
    luaL_checkany(L, 1);
    Status status{nullptr, nullptr};
    const Outcome outcome = WriteArgument(L, status);
    if (outcome == Outcome::Done) return 1;
    if (outcome == Outcome::Raised) return lua_error(L);
    Log::Error(std::string("JsonHelper.ToJson: ") + status.message);
    lua_pushliteral(L, "");
    return 1;
}

int TryToJson(lua_State* L) {
    luaL_checkany(L, 1);
    Status status{nullptr, nullptr};
    const Outcome outcome = WriteArgument(L, status);
    if (outcome == Outcome::Raised) return lua_error(L);
    const bool ok = outcome == Outcome::Done;
    if (!ok) lua_pushliteral(L, "");
    lua_pushboolean(L, ok);
    lua_insert(L, -2);
    return 2;
}

int NewArray(lua_State* L) {
    const lua_Integer size = luaL_optinteger(L, 1, 0);
    lua_createtable(L, static_cast<int>(std::clamp<lua_Integer>(size, 0, kMaxSizeHint)), 0);
    PushArrayMeta(L);
    lua_setmetatable(L, -2);
    return 1;
}

int MarkArray(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    PushArrayMeta(L);
    lua_setmetatable(L, 1);
    return 1;
}

int IsArray(lua_State* L) {
    bool marked = false;
    if (lua_type(L, 1) == LUA_TTABLE && lua_getmetatable(L, 1)) {
        PushArrayMeta(L);
        marked = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    lua_pushboolean(L, marked);
    return 1;
}

}  // namespace

int ScriptTo(lua_State* L) { return lua_protected::CatchAll<&To>(L); }
int ScriptTryTo(lua_State* L) { return lua_protected::CatchAll<&TryTo>(L); }
int ScriptToObject(lua_State* L) { return lua_protected::CatchAll<&ToObject>(L); }
int ScriptToJson(lua_State* L) { return lua_protected::CatchAll<&ToJson>(L); }
int ScriptTryToJson(lua_State* L) { return lua_protected::CatchAll<&TryToJson>(L); }
int ScriptNewArray(lua_State* L) { return lua_protected::CatchAll<&NewArray>(L); }
int ScriptMarkArray(lua_State* L) { return lua_protected::CatchAll<&MarkArray>(L); }
int ScriptIsArray(lua_State* L) { return lua_protected::CatchAll<&IsArray>(L); }

void Install(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "native");
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        Log::Error("JSON functions: the global table 'native' is missing");
        return;
    }
    lua_getfield(L, -1, "JsonHelper");  // builds the reflected class table
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        Log::Error("JSON functions: native.JsonHelper is not registered (RegisterScriptTypes)");
        return;
    }
    lua_pushliteral(L, "ArrayMeta");
    PushArrayMeta(L);
    lua_rawset(L, -3);
    lua_pushliteral(L, "Null");
    lua_pushlightuserdata(L, nullptr);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

}  // namespace tessary::lua_json
