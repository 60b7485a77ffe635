#pragma once

namespace tessary {

// The world map's entry point, cameras, input surface and player token (guarded: a second call
// does nothing).
void RegisterSlgTypes();

}  // namespace tessary
