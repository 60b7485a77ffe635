#pragma once

namespace tessary {

// The box-puzzle editor's classes: the components Cell, MapUI and MapEditor and, under
// native.LittleGame, AssetType, MapData, MapTools, BoxAssets and BoxAssetsModel. Safe to call more
// than once.
void RegisterBoxPuzzleTypes();

}  // namespace tessary
