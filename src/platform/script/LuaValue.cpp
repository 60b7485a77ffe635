/*
 * Carries script values across the C++ boundary in both directions. ToLuaValue copies nil,
 * booleans, numbers and strings out of a Lua stack, and pins other values in the registry behind a
 * shared LuaRef. ToErased goes the other way: it pushes the held value onto a Lua stack and lets
 * ToNative, the bridge's own conversion, write the native result. The As... accessors read the
 * stored fields directly and need no Lua state.
 */
#include "platform/script/LuaValue.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"

namespace tessary {

LuaValue LuaValue::Boolean(bool b) {
    LuaValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = b;
    return v;
}

LuaValue LuaValue::Integer(std::int64_t i) {
    LuaValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    return v;
}

LuaValue LuaValue::Number(double d) {
    LuaValue v;
    v.type_ = Type::Number;
    v.number_ = d;
    return v;
}

LuaValue LuaValue::String(std::string s) {
    LuaValue v;
    v.type_ = Type::String;
    v.string_ = std::move(s);
    return v;
}

// Copies of the resulting value share the one LuaRef, and so the one registry slot.
LuaValue LuaValue::Reference(Type type, std::shared_ptr<script_detail::LuaRef> ref) {
    LuaValue v;
    v.type_ = type;
    v.ref_ = std::move(ref);
    return v;
}

std::int64_t LuaValue::AsInteger() const {
    if (type_ == Type::Integer) return integer_;
    // Truncation is toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and the infinities have no
    // integer value and give 0.
    if (type_ == Type::Number && std::isfinite(number_)) return static_cast<std::int64_t>(number_);
    return 0;
}

double LuaValue::AsNumber() const {
    if (type_ == Type::Number) return number_;
    if (type_ == Type::Integer) return static_cast<double>(integer_);
    return 0.0;
}

std::string LuaValue::AsString() const {
    if (type_ == Type::String) return string_;
    if (type_ == Type::Integer) return std::to_string(integer_);
    if (type_ == Type::Number) {
        char buffer[32];
        // Fourteen significant digits, with no ".0" added, so 3.0 reads "3" just as the integer 3
        // does. The longest results, such as "-1.2345678901234e-308", take 21 characters and fit
        // the buffer.
        std::snprintf(buffer, sizeof buffer, "%.14g", number_);
        return buffer;
    }
    return {};
}

// Writes through out, which must point to an object of the described type. Returns false when the
// value does not convert, and puts the Lua stack back to its former height once something has been
// pushed.
bool LuaValue::ToErased(const TypeDesc& type, void* out) const {
    // Converted on a scratch thread of the value's environment when it has one, else on a small
    // private state (plain values need no environment).
    lua_State* L = ref_ ? ref_->state() : nullptr;
    // Made on the first conversion that needs it, then kept and reused by later ones.
    static lua_State* scratch = nullptr;
    if (!L) {
        // A table, function or userdata exists only inside its own environment, so without a state
        // there is nothing to push.
        if (type_ != Type::Nil && type_ != Type::Boolean && type_ != Type::Integer && type_ != Type::Number &&
            type_ != Type::String) {
            return false;
        }
        // These targets are refused without an environment whatever the value is, so even Nil does
        // not convert to a LuaTable here.
        if (type.kind == TypeKind::LuaFunction || type.kind == TypeKind::LuaTable || type.Class())
            return false;
        if (!scratch) scratch = luaL_newstate();
        L = scratch;
    }
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 3)) return false;
    bool ok = false;
    if (type_ == Type::String) {
        // The one push that allocates: protected, since the caller may be native code run by a script.
        const std::string& text = string_;
        if (lua_protected::Protect(
                L, 0, [&text](lua_State* s) { lua_pushlstring(s, text.data(), text.size()); }) != LUA_OK) {
            // Drops whatever the failed push left behind, such as an error message.
            lua_settop(L, top);
            return false;
        }
    } else if (type_ == Type::Nil) {
        lua_pushnil(L);
    } else if (type_ == Type::Boolean) {
        lua_pushboolean(L, boolean_);
    } else if (type_ == Type::Integer) {
        lua_pushinteger(L, integer_);
    } else if (type_ == Type::Number) {
        lua_pushnumber(L, number_);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
    }
    std::string message;
    // An exception from the conversion counts as "does not convert", and the stack is still
    // restored below.
    try {
        ok = lua_bridge::ToNative(L, -1, type, out, message) == lua_bridge::Conv::Ok;
    } catch (...) {
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

namespace lua_bridge {

// Leaves the value at idx in place. A reference that cannot be made, for want of stack space or a
// registry slot, yields Nil rather than an error.
LuaValue ToLuaValue(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return LuaValue();
        case LUA_TBOOLEAN:
            return LuaValue::Boolean(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            // The integer subtype is kept apart, so 3 becomes Integer and 3.0 becomes Number.
            if (lua_isinteger(L, idx)) return LuaValue::Integer(lua_tointeger(L, idx));
            return LuaValue::Number(lua_tonumber(L, idx));
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* s = lua_tolstring(L, idx, &size);
            // Built with the explicit size, because Lua strings may contain zero bytes.
            return LuaValue::String(std::string(s, size));
        }
        default: {
            const int t = lua_type(L, idx);
            const LuaValue::Type type = t == LUA_TTABLE      ? LuaValue::Type::Table
                                        : t == LUA_TFUNCTION ? LuaValue::Type::Function
                                        : t == LUA_TUSERDATA ? LuaValue::Type::Userdata
                                                             : LuaValue::Type::Other;
            if (!lua_checkstack(L, 3)) return LuaValue();
            lua_pushvalue(L, idx);
            const int ref = lua_protected::Ref(L);
            if (ref == LUA_NOREF) return LuaValue();
            try {
                return LuaValue::Reference(type,
                                           std::make_shared<script_detail::LuaRef>(ImplOf(L).link, ref));
            } catch (...) {
                // No LuaRef took over the slot, so it is released here; otherwise the registry
                // would keep the script value alive.
                luaL_unref(L, LUA_REGISTRYINDEX, ref);
                throw;
            }
        }
    }
}

}  // namespace lua_bridge

}  // namespace tessary
