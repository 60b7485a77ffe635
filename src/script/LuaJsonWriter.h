#pragma once
// Writing Lua values as JSON text (internal to LuaJson*; LuaJson.h holds the public entry points and
// the mapping).
#include "script/LuaJsonBuffer.h"
#include "script/LuaJsonLimits.h"

namespace tessary::lua_json {

// Writes the value at index into out (appended); with pushText the text is also pushed as a string.
// A value JSON cannot hold is Failed with the status set; a memory error is Raised.
Outcome Write(lua_State* L, int index, Buffer& out, bool pushText, Status& status);

}  // namespace tessary::lua_json
