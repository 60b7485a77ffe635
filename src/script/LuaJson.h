#pragma once
// Script tables <-> JSON text, on the Lua C API directly (no intermediate tree).
//
//   JSON            Lua
//   object          table
//   array           table 1..n with the array mark (its metatable, native.JsonHelper.ArrayMeta)
//   integer         integer (64-bit; larger ones become floats)
//   other number    float (written back with a ".0" or an exponent so it stays a float)
//   string          string (valid UTF-8; \u escapes decoded, surrogate pairs joined)
//   true / false    boolean
//   null            native.JsonHelper.Null (a light userdata), so holes and keys survive
//
// Writing a table: marked -> array of t[1..#t]; else a non-empty sequence 1..n -> array; else an object
// whose keys are strings or integers (written as decimal strings). An empty unmarked table is {}.
// Depth is limited to JsonHelper::MaxDepth both ways (a cycle is reported as too deep).
//
// The pieces: LuaJsonReader (text -> values), LuaJsonWriter (values -> text), LuaJsonFunctions (the
// script functions), LuaJsonBuffer (byte buffers), LuaJsonText (UTF-8 and character classes),
// LuaJsonLimits (nesting and buffer guards, the error record), LuaJsonArrayMark (the array mark).
#include <string>
#include <string_view>

struct lua_State;

namespace tessary {

class LuaEnv;

namespace lua_json {

// Pushes the value of `json` onto L's stack; false with the error (position included) and nothing
// pushed. Never raises: memory exhaustion is reported as Lua's "not enough memory".
bool Decode(lua_State* L, std::string_view json, std::string& error);
// Encodes the value at `index`; false with the error. Never raises, as Decode.
bool Encode(lua_State* L, int index, std::string& out, std::string& error);

// Sets the per-environment values of native.JsonHelper: ArrayMeta and Null. Its functions (To, TryTo,
// ToObject, ToJson, TryToJson, NewArray, MarkArray, IsArray: LuaJsonFunctions.h) come with the class's
// reflection.
void Install(lua_State* L);

}  // namespace lua_json
}  // namespace tessary
