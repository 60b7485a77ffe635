#include "platform/script/LuaValue.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/script/LuaBridge.h"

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

LuaValue LuaValue::Reference(Type type, std::shared_ptr<script_detail::LuaRef> ref) {
    LuaValue v;
    v.type_ = type;
    v.ref_ = std::move(ref);
    return v;
}

std::int64_t LuaValue::AsInteger() const {
    if (type_ == Type::Integer) return integer_;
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
        std::snprintf(buffer, sizeof buffer, "%.14g", number_);
        return buffer;
    }
    return {};
}

bool LuaValue::ToErased(const TypeDesc& type, void* out) const {
    // Converted on a scratch thread of the value's environment when it has one, else on a small
    // private state (plain values need no environment).
    lua_State* L = ref_ ? ref_->state() : nullptr;
    static lua_State* scratch = nullptr;
    if (!L) {
        if (type_ != Type::Nil && type_ != Type::Boolean && type_ != Type::Integer && type_ != Type::Number &&
            type_ != Type::String) {
            return false;
        }
        if (type.kind == TypeKind::LuaFunction || type.kind == TypeKind::LuaTable || type.Class())
            return false;
        if (!scratch) scratch = luaL_newstate();
        L = scratch;
    }
    const int top = lua_gettop(L);
    switch (type_) {
        case Type::Nil:
            lua_pushnil(L);
            break;
        case Type::Boolean:
            lua_pushboolean(L, boolean_);
            break;
        case Type::Integer:
            lua_pushinteger(L, integer_);
            break;
        case Type::Number:
            lua_pushnumber(L, number_);
            break;
        case Type::String:
            lua_pushlstring(L, string_.data(), string_.size());
            break;
        default:
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref());
            break;
    }
    std::string message;
    bool ok = false;
    try {
        ok = lua_bridge::ToNative(L, -1, type, out, message) == lua_bridge::Conv::Ok;
    } catch (...) {
        ok = false;
    }
    lua_settop(L, top);
    return ok;
}

}  // namespace tessary
