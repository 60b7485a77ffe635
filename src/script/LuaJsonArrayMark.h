#pragma once
// The array mark (internal to LuaJson*): the metatable that tells a JSON array read from text, or a
// table marked by a script, from an object. One per state, kept in the registry; scripts see it as
// native.JsonHelper.ArrayMeta.
struct lua_State;

namespace tessary::lua_json {

// Pushes the mark, made on first use. Allocates then, so call it where a Lua error may unwind.
void PushArrayMeta(lua_State* L);

}  // namespace tessary::lua_json
