#pragma once
// The script module's start-up list.
//
//   RegisterScriptTypes();        // once, before scripts run: classes under `native`, and the
//                                 // repository's data-record type for the asset packages
//   OpenScriptLibs(Main.env);     // per environment: the table <-> JSON functions of native.JsonHelper
namespace tessary {

class LuaEnv;

void RegisterScriptTypes();
void OpenScriptLibs(LuaEnv& env);

}  // namespace tessary
