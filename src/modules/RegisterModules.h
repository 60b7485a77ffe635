#pragma once
// RegisterModules: the one start-up list of the whole framework. Each module registers only its own
// classes (RegisterXTypes / RegisterXClasses beside its sources); this list calls them once, in the
// order of their dependencies, so a module's classes are known before any module built on it
// registers. A new subsystem is one line here (docs/modules.md).
//
//   RegisterModules();   // once, before a scene loads or a script runs; later calls do nothing
namespace tessary {

void RegisterModules();

}  // namespace tessary
