#include "platform/script/LuaTable.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaValue.h"

namespace tessary {
namespace {

void PushKey(lua_State* L, const LuaTable::Key& key) {
    if (key.isIndex) {
        lua_pushinteger(L, key.index);
    } else {
        lua_pushlstring(L, key.name.data(), key.name.size());
    }
}

}  // namespace

bool LuaTable::GetErased(const Key& key, const TypeDesc& type, void* out) const {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return false;
    const int top = lua_gettop(L);
    bool ok = false;
    try {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        PushKey(L, key);
        lua_rawget(L, -2);
        std::string message;
        ok = lua_bridge::ToNative(L, -1, type, out, message) == lua_bridge::Conv::Ok;
    } catch (const std::exception&) {
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

bool LuaTable::SetErased(const Key& key, const TypeDesc& type, const void* value) {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return false;
    const int top = lua_gettop(L);
    bool ok = true;
    try {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
        PushKey(L, key);
        lua_bridge::PushNative(L, type, value);
        lua_rawset(L, -3);
    } catch (const std::exception& e) {
        Log::Error(std::string("LuaTable.Set: ") + e.what());
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

LuaValue LuaTable::GetValue(std::string_view key) const {
    LuaValue out;
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return out;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    out = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return out;
}

LuaValue LuaTable::GetValue(std::int64_t index) const {
    LuaValue out;
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return out;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    lua_rawgeti(L, -1, index);
    out = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return out;
}

std::int64_t LuaTable::Length() const {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    const auto n = static_cast<std::int64_t>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    return n;
}

void LuaTable::ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& visit) const {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const LuaValue key = lua_bridge::ToLuaValue(L, -2);
        const LuaValue value = lua_bridge::ToLuaValue(L, -1);
        lua_pop(L, 1);
        visit(key, value);
    }
    lua_settop(L, top);
}

}  // namespace tessary
