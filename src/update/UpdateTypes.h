#pragma once
// Registration of the content-update subsystem: its classes for scripts and scene files (the update
// window is a component of the built-in "PatchWindow" template), the package service's log adapter,
// and PatchOperation as the asset manager's start operation. Call once at start-up, after
// RegisterBootTypes(); repeating it is harmless.
namespace tessary {

void RegisterUpdateTypes();

}  // namespace tessary
