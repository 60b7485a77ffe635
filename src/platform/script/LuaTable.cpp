/*
 * Reads and writes a held script table through its registry reference. Each operation takes the
 * state from the reference, gives an empty or false result when there is none, pushes the table,
 * accesses it raw and restores the stack height it found. Keys are pushed only inside protected
 * calls, since a string key may allocate; the values then cross through ToNative, ToLuaValue or
 * PushNative.
 */
#include "platform/script/LuaTable.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "platform/script/LuaValue.h"

namespace tessary {
namespace {

// Table access runs under protection: native code run by a script may call it, and a memory error
// (pushing a key or a value allocates) must not unwind its frames.

void PushKey(lua_State* L, const LuaTable::Key& key) {
    if (key.isIndex) {
        lua_pushinteger(L, key.index);
    } else {
        lua_pushlstring(L, key.name.data(), key.name.size());
    }
}

// Pushes t[key] (raw) for the table behind ref; nil when the key cannot be allocated.
void PushField(lua_State* L, int ref, const LuaTable::Key& key) {
    if (lua_protected::Protect(L, 0, [ref, &key](lua_State* s) {
            lua_rawgeti(s, LUA_REGISTRYINDEX, ref);
            PushKey(s, key);
            lua_rawget(s, -2);
            // Takes the table out from under the field, so the field is the only result of the
            // protected call.
            lua_remove(s, -2);
        }) != LUA_OK) {
        // Swaps the error message for nil, so callers see a failed read as a missing key and still
        // find one value.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

}  // namespace

bool LuaTable::GetErased(const Key& key, const TypeDesc& type, void* out) const {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L || !lua_checkstack(L, 4)) return false;
    const int top = lua_gettop(L);
    bool ok = false;
    try {
        PushField(L, ref_->ref(), key);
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
    if (!L || !lua_checkstack(L, 4)) return false;
    const int top = lua_gettop(L);
    const int ref = ref_->ref();
    const int status = lua_protected::Protect(L, 0, [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref);
        PushKey(s, key);
        // A value that PushNative turns into nil, such as a null const char*, removes the key, and
        // the call still returns true.
        lua_bridge::PushNative(s, type, value);
        lua_rawset(s, -3);
        lua_pop(s, 1);
    });
    // The message lives on the Lua stack, so it is read before lua_settop drops it.
    if (status != LUA_OK) Log::Error(std::string("LuaTable.Set: ") + lua_tostring(L, -1));
    lua_settop(L, top);
    return status == LUA_OK;
}

LuaValue LuaTable::GetValue(std::string_view key) const {
    LuaValue out;
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L || !lua_checkstack(L, 4)) return out;
    const int top = lua_gettop(L);
    PushField(L, ref_->ref(), Key{false, 0, key});
    out = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return out;
}

LuaValue LuaTable::GetValue(std::int64_t index) const {
    LuaValue out;
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L || !lua_checkstack(L, 4)) return out;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    // An integer key needs no allocation, so this read does without PushField's protected call.
    lua_rawgeti(L, -1, index);
    out = lua_bridge::ToLuaValue(L, -1);
    lua_settop(L, top);
    return out;
}

std::int64_t LuaTable::Length() const {
    lua_State* L = ref_ ? ref_->state() : nullptr;
    if (!L) return 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    // With holes in the table this may be any border, not the number of elements.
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
        // Only the value is popped; lua_next needs the key to find the next pair.
        lua_pop(L, 1);
        // The visitor may change or clear existing fields of this table, but must not add new
        // keys: Lua leaves lua_next undefined after that.
        visit(key, value);
    }
    lua_settop(L, top);
}

}  // namespace tessary
