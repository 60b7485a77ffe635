#pragma once
// Pointer helpers shared by the scene cameras and agents.

namespace tessary {

// True when the current world's event system has the pointer over a UI element.
bool PointerOverUI();

}  // namespace tessary
