#pragma once

namespace tessary {

// The hex world-map classes (geometry, cells, grids). Safe to call more than once.
void RegisterHexTypes();

}  // namespace tessary
