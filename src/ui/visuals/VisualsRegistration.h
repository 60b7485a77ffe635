#pragma once

namespace tessary {

// Frame animation, colour blends, clip actions, the guide mask, UI-drawn meshes and the effect and
// adaptation components. Safe to call more than once.
void RegisterVisualsTypes();

}  // namespace tessary
