#pragma once
// tessary-hexmap cell-mapping: the cell mapping tools without an editor. A layout file places the two
// world-map cameras and a grid of background tiles (box colliders on layer 0 named
// "<background>+<material>+<column>+<row>"); the map is loaded, and the tile (or, with points, the
// background point) under every cell of block [0, 0] is saved under the data folder.
#include <string>

namespace tessary {

struct CellMappingOptions {
    std::string mapPath;
    std::string layoutPath;
    std::string dataDir;
    std::string outName;
    bool points = false;  // SLGCellToBgData instead of BgMapConfig
};

// 0 on success (the saved file and a count on stdout), 1 with "tessary-hexmap: error: ..." on stderr.
int RunCellMapping(const CellMappingOptions& options);

}  // namespace tessary
