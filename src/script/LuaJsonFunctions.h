#pragma once
// The script functions of native.JsonHelper that work on the Lua stack (registered as raw static
// functions in JsonHelper's reflection block, so the annotations list them):
//
//   To(json)          -> value, or nil with the error logged ("Parse failed!" for nil, "" or "null")
//   TryTo(json)       -> true, value | false, nil
//   ToObject(json)    -> value; raises "JsonHelper.ToObject: invalid JSON at line L, column C: ..."
//   ToJson(value)     -> text, or "" with the error logged
//   TryToJson(value)  -> true, text | false, ""
//   NewArray([size])  -> an empty table with the array mark
//   MarkArray(t)      -> t, marked as an array
//   IsArray(t)        -> whether t carries the mark
//
// Memory exhaustion raises Lua's memory error from each of them, with nothing of theirs left behind.
struct lua_State;

namespace tessary::lua_json {

int ScriptTo(lua_State* L);
int ScriptTryTo(lua_State* L);
int ScriptToObject(lua_State* L);
int ScriptToJson(lua_State* L);
int ScriptTryToJson(lua_State* L);
int ScriptNewArray(lua_State* L);
int ScriptMarkArray(lua_State* L);
int ScriptIsArray(lua_State* L);

}  // namespace tessary::lua_json
