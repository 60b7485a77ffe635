#pragma once
// The cell mapping tools: which background tile, or which background point, lies under each hex cell
// of block [0, 0] as the two world-map cameras see it. A cell's world position is projected to a
// screen point with the main camera; the background camera's ray through that point is cast 1000
// units against layer 0 only. The results are saved with FileUtils::SaveFile (under the writable data
// folder) as BgMapConfig / SLGCellToBgData JSON.
//
//   HexCellMapping::GeneralCellMapping(*hexMap, mainCamera, bgCamera, "SLG/cell_mapping", 40, 30, first);
//   // one cell per frame on hexMap; the file is written after the last cell
//   BgMapConfig config = HexCellMapping::BuildCellMapping(*grid, mainCamera, bgCamera, 40, 30, first);
//   // everything at once (tools, tests)
#include <string>

#include "platform/math/Vector3.h"
#include "worldmap/hex/BgMapConfig.h"

namespace tessary {

class Camera;
class HexCell;
class HexGrid;
class HexMap;
struct RaycastHit;

class HexCellMapping {
public:
    static void Reflect(ClassBuilder<HexCellMapping>& c);

    // The background hit under one cell; false when the ray meets nothing.
    static bool BackgroundUnderCell(const HexCell& cell, const Camera& mainCamera, const Camera& bgCamera,
                                    RaycastHit& hit);
    // Every cell at once; a hit whose object name is not four '+'-joined integers is left out.
    static BgMapConfig BuildCellMapping(const HexGrid& grid, const Camera& mainCamera, const Camera& bgCamera,
                                        int countX, int countZ, const Vector3& firstCellPosition);
    static SLGCellToBgData BuildSocialCellMapping(const HexGrid& grid, const Camera& mainCamera,
                                                  const Camera& bgCamera);

    // Resumable forms run on `host` (one cell per frame, each hit logged), saving to `fileName`
    // after the last cell. False (logged) when the map has no block [0, 0] or a camera is missing.
    static bool GeneralCellMapping(HexMap& host, Camera* mainCamera, Camera* bgCamera, const std::string& fileName,
                                   int countX, int countZ, const Vector3& firstCellPosition);
    static bool GeneralSocialCellMapping(HexMap& host, Camera* mainCamera, Camera* bgCamera,
                                         const std::string& fileName);
};

}  // namespace tessary
