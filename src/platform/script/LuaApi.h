#pragma once
// EmitLuaApi: LuaLS annotations (---@class, ---@field, ---@param, ---@return, doc strings) for
// everything reachable under `native`, generated from the ClassRegistry. Script writers load the
// file into their editor for completion and type checks (`tessary-client --emit-lua-api FILE`).
#include <ostream>

namespace tessary {

void EmitLuaApi(std::ostream& out);

}  // namespace tessary
