#pragma once
// Registers the UI classes with the reflection registry (scripts, scene and template files) and the
// component registry (creation by name). Safe to call more than once; call it at start-up before
// scripts run or files are loaded.
namespace tessary {

void RegisterUIClasses();

}  // namespace tessary
