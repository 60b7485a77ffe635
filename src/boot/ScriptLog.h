#pragma once
// Routes the scripts' `print` to the engine log: one information line per call, the arguments
// converted with tostring and separated by tabs (as the standard print writes them).
namespace tessary {

class LuaEnv;

void RouteScriptPrintToLog(LuaEnv& env);

}  // namespace tessary
