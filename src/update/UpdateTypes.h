#pragma once
// The content-update subsystem's start-up calls.
namespace tessary {

// Its classes for scripts and scene files (the update window is a component of the built-in
// "PatchWindow" template); once, through RegisterModules().
void RegisterUpdateTypes();
// Makes the update flow the asset manager's start operation (PatchOperation, with the package
// service's log adapter). A host that runs the content update calls it once at start-up; without it
// the start operation only initialises the package.
void InstallUpdateFlow();

}  // namespace tessary
