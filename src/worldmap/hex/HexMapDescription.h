#pragma once
// Map descriptions: a few lines of JSON that the map-file tool (tessary-hexmap) and the content
// build turn into a whole map file, so that maps are never written by hand.
//
//   {"OuterRadius": 1, "InnerRadius": 0.8660254,
//    "blockColumns": 3, "blockRows": 2, "blockWidth": 16, "blockHeight": 16,
//    "layers": [{"id": 1, "x": 0, "z": 0, "width": 48, "height": 32},     // a rectangle of cells
//               {"id": 7, "cells": [[5, 5], [30, 7]]}]}                  // single cells
//
// Layer places are whole-map offset coordinates (column x, row z over all blocks; block w holds
// columns w * blockWidth ... (w + 1) * blockWidth - 1). Every cell's EventLayers are the ids of the
// layers covering it, in the order of "layers", so the first covering layer gives its initial event
// id. Cells keep their offset coordinates inside their block. Width and Height are the whole map's.
// Unknown keys (a "name", a "note") are ignored. The format is in docs/content.md.
#include <string>
#include <string_view>

#include "worldmap/hex/SLGMapData.h"

namespace tessary {

inline constexpr int kMaxDescriptionBlocks = 64;        // per direction
inline constexpr int kMaxDescriptionBlockSize = 1024;   // cells per block side
inline constexpr long long kMaxDescriptionCells = 1 << 24;  // whole map

// The map of a description, or false with the reason ("layers[2].cells[0]: outside the map").
bool BuildMapFromDescription(std::string_view description, SLGMapData& out, std::string& error);

}  // namespace tessary
