#pragma once
// The script toolbox over the scene: the LuaUtil families that need cameras, actors, physics, UI
// widgets and tweens, and the UI tools LuaField, SimulateExecuteEvents and AutoPvp.
namespace tessary {

// Registers them (guarded: a second call does nothing). After RegisterScriptTypes and the modules
// this one builds on.
void RegisterScriptUtilTypes();

}  // namespace tessary
