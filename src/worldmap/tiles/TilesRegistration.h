#pragma once

namespace tessary {

// The tile-board classes (CenteredGridDrawer, SquareTile, DiamondGridManager, DiamondTile,
// GuildFightPosition, GridPoint). Safe to call more than once.
void RegisterTilesTypes();

}  // namespace tessary
