/*
 * Lua entry points for the hex direction and corner lookups. Each one passes a template instance
 * through CatchAll; the instance reads the direction from argument 1, calls the C++ lookup and
 * pushes its value, or nil when the optional is empty.
 */
#include "worldmap/hex/HexScriptOptional.h"

#include <optional>

#include "platform/reflect/TypeDesc.h"
#include "platform/script/LuaBridge.h"
#include "platform/script/LuaProtected.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary::hex_script {
namespace {

// The direction argument: an integer (enumeration values reach Lua as integers).
HexDirection DirectionArg(lua_State* L) {
    // Raises a Lua error when the argument is missing or is not convertible to an integer.
    lua_Integer v = luaL_checkinteger(L, 1);
    // Without the clamp, 4294967296 could be cut to 0 by the cast and pass for a real direction.
    // Both -1 and 6 lie outside 0-5, so they can go through as they are.
    if (v < -1 || v > 6) v = -1;  // anything out of range stays out of range without overflow
    return static_cast<HexDirection>(static_cast<int>(v));
}

// The lookup is a template argument, so each instance is a plain function that needs no upvalue.
template <std::optional<HexDirection> (*Fn)(HexDirection)>
int PushDirection(lua_State* L) {
    const auto d = Fn(DirectionArg(L));
    if (d) {
        lua_pushinteger(L, static_cast<int>(*d));
    } else {
        lua_pushnil(L);
    }
    return 1;
}

template <std::optional<Vector3> (*Fn)(HexDirection)>
int PushCorner(lua_State* L) {
    const auto corner = Fn(DirectionArg(L));
    if (corner) {
        lua_bridge::PushNative(L, TypeOf<Vector3>(), &*corner);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

}  // namespace

int Next(lua_State* L) { return lua_protected::CatchAll<&PushDirection<&HexDirectionExtension::Next>>(L); }
int Previous(lua_State* L) { return lua_protected::CatchAll<&PushDirection<&HexDirectionExtension::Previous>>(L); }
int Opposite(lua_State* L) { return lua_protected::CatchAll<&PushDirection<&HexDirectionExtension::Opposite>>(L); }
int GetFirstCorner(lua_State* L) { return lua_protected::CatchAll<&PushCorner<&HexMetrics::GetFirstCorner>>(L); }
int GetSecondCorner(lua_State* L) { return lua_protected::CatchAll<&PushCorner<&HexMetrics::GetSecondCorner>>(L); }
int GetFirstSolidCorner(lua_State* L) {
    return lua_protected::CatchAll<&PushCorner<&HexMetrics::GetFirstSolidCorner>>(L);
}
int GetSecondSolidCorner(lua_State* L) {
    return lua_protected::CatchAll<&PushCorner<&HexMetrics::GetSecondSolidCorner>>(L);
}

}  // namespace tessary::hex_script
