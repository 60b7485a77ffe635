// How well a Lua value fits a parameter type (overload selection at equal arity), and the type names
// the bridge's messages use.
#include <string>

#include "platform/reflect/ClassInfo.h"
#include "platform/script/LuaBridge.h"

namespace tessary::lua_bridge {

// Scores one argument: 2 is an exact fit, 1 a fit through conversion, nil or "any value", and 0 no
// fit. The checks go by the Lua type itself, so the string "5" scores 0 for a number parameter
// even though Lua could coerce it.
int MatchScore(lua_State* L, int idx, const TypeDesc& type) {
    const int luaType = lua_type(L, idx);
    switch (type.kind) {
        case TypeKind::Bool:
            return luaType == LUA_TBOOLEAN ? 2 : 0;
        case TypeKind::Int8:
        case TypeKind::Int16:
        case TypeKind::Int32:
        case TypeKind::Int64:
        case TypeKind::UInt8:
        case TypeKind::UInt16:
        case TypeKind::UInt32:
        case TypeKind::UInt64:
        case TypeKind::Enum: {
            if (luaType != LUA_TNUMBER) return 0;
            if (lua_isinteger(L, idx)) return 2;
            int isInteger = 0;
            // Only floats get here. One with an exact integer value scores 1 and any other 0: 3.0
            // gives 1, 3.5 gives 0.
            lua_tointegerx(L, idx, &isInteger);
            return isInteger ? 1 : 0;
        }
        case TypeKind::Float:
        case TypeKind::Double:
            if (luaType != LUA_TNUMBER) return 0;
            // Mirrors the integer case, so the subtype decides between overloads: 3 scores 1 here
            // and 2 for Int32, while 3.0 scores 2 here and 1 for Int32.
            return lua_isinteger(L, idx) ? 1 : 2;
        case TypeKind::String:
        case TypeKind::Bytes:
            return luaType == LUA_TSTRING ? 2 : 0;
        case TypeKind::Value:
        case TypeKind::Object:
        case TypeKind::Handle:
        case TypeKind::Shared: {
            // The condition groups as (Value or nonNull) ? 0 : 1, so nil fits only a nullable
            // Object, Handle or Shared parameter.
            if (luaType == LUA_TNIL) return type.kind == TypeKind::Value || type.nonNull ? 0 : 1;
            const ClassInfo* cls = type.Class();
            const Box* box = ToBox(L, idx);
            if (!cls || !box || !box->cls->IsA(*cls)) return 0;
            if (type.kind == TypeKind::Handle && box->kind != BoxKind::Handle) return 0;
            // An exact class beats a derived one: for a box of class D derived from B, a D
            // parameter scores 2 and a B parameter 1.
            return box->cls == cls ? 2 : 1;
        }
        case TypeKind::List:
        case TypeKind::Map:
            return luaType == LUA_TTABLE ? 2 : 0;
        case TypeKind::LuaTable:
            return luaType == LUA_TTABLE ? 2 : luaType == LUA_TNIL ? 1 : 0;
        case TypeKind::LuaFunction:
            return luaType == LUA_TFUNCTION ? 2 : luaType == LUA_TNIL ? 1 : 0;
        case TypeKind::LuaValue:
            // Below every exact fit, so an overload naming the argument's type wins over one
            // taking anything.
            return 1;
        default:
            return 0;
    }
}

std::string ExpectedName(const TypeDesc& type) {
    switch (type.kind) {
        case TypeKind::Bool:
            return "boolean";
        case TypeKind::String:
        case TypeKind::CString:
        case TypeKind::Bytes:
            return "string";
        case TypeKind::Value:
        case TypeKind::Object:
        case TypeKind::Handle:
        case TypeKind::Shared: {
            const ClassInfo* cls = type.Class();
            return cls ? cls->name() : "object";
        }
        case TypeKind::List:
        case TypeKind::Map:
        case TypeKind::LuaTable:
            return "table";
        case TypeKind::LuaFunction:
            return "function";
        case TypeKind::Void:
            return "nothing";
        case TypeKind::LuaValue:
            return "any value";
        default:
            // Integer, enum and floating-point kinds all end up here.
            return "number";
    }
}

std::string TypeNameAt(lua_State* L, int idx) {
    // A box is a userdata to Lua, so its class name is tried first; otherwise the message would
    // only say "userdata".
    if (const Box* box = ToBox(L, idx)) return box->cls->name();
    return luaL_typename(L, idx);
}

}  // namespace tessary::lua_bridge
