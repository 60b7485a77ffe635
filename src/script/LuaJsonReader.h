#pragma once
// Reading JSON text into Lua values (internal to LuaJson*; LuaJson.h holds the public entry points
// and the mapping).
#include <cstddef>
#include <string>
#include <string_view>

#include "script/LuaJsonLimits.h"

namespace tessary::lua_json {

// Pushes the value of json. Bad input is Failed with the status set; a memory error is Raised.
Outcome Read(lua_State* L, std::string_view json, Status& status);
// Line and column (1-based) of where a Failed read's status points.
void ReadErrorPosition(std::string_view json, const Status& status, std::size_t& line, std::size_t& column);
// "invalid JSON at line L, column C: <problem>"
std::string DescribeReadError(std::string_view json, const Status& status);

}  // namespace tessary::lua_json
